/*
 * Tries a list of folders in order and returns the first executable found, along with where it
 * came from. A place that cannot be determined is passed over, so an empty result means that no
 * place had the program.
 */
#include "commands/opencode/runtime/binary.h"

#include "base/files.h"
#include "commands/fs/workspace.h"
#include "platform/child.h"
#include "platform/folders.h"

namespace orvanta::opencode {
namespace {

// Within one folder the name with the platform in it wins over the plain one.
std::optional<AgentBinary> find_in(const Path& folder, BinarySource source) {
  for (const char* name : {"opencode-x86_64-unknown-linux-gnu", "opencode"}) {
    if (is_executable_file(folder / name)) return AgentBinary{folder / name, source};
  }
  return std::nullopt;
}

}  // namespace

// Empty when the application cannot tell its own path; the search then goes on with the user's
// installation.
std::vector<Path> bundled_binary_folders() {
  const auto executable = if_possible(executable_path);
  if (!executable) return {};
  const Path beside = executable->parent_path();
  return {beside, beside / "binaries", bundled_resources_dir(), bundled_resources_dir() / "binaries"};
}

std::optional<AgentBinary> find_agent_binary(const std::vector<Path>& bundled_folders) {
  for (const Path& folder : bundled_folders) {
    if (auto binary = find_in(folder, BinarySource::bundled)) return binary;
  }
  if (const auto runtime_dir = if_possible(fs::opencode_runtime_dir)) {
    if (auto binary = find_in(*runtime_dir / "bin", BinarySource::appdata)) return binary;
  }
  if (const auto program = find_program("opencode")) return AgentBinary{*program, BinarySource::system_path};
  return std::nullopt;
}

}  // namespace orvanta::opencode
