/*
 * Decides how the paper-search server is started: a copy bundled with the installation wins,
 * otherwise uvx runs the published package, and without either there is no launcher.
 */
#include "commands/mcp_client/launcher.h"

#include "base/deployment.h"
#include "base/files.h"
#include "base/text.h"
#include "platform/folders.h"

namespace orvanta::mcp_client {
namespace {

std::optional<CommandLine> find_server() {
  // Only places that belong to the installation: whoever can write to a folder searched here gets to run code.
  for (const Path& base : {executable_path().parent_path(), bundled_resources_dir()}) {
    const Path folder = base / "services/paper-mcp";
    const Path script = folder / "run_paper_mcp.py";
    const Path interpreter = folder / ".venv/bin/python";
    // Both files must exist, or the next place is tried.
    if (path_exists(script) && path_exists(interpreter)) return CommandLine{interpreter, {script}, folder};
  }
  const auto uvx = find_program("uvx");
  if (!uvx) return std::nullopt;
  return CommandLine{*uvx, {"--from", "paper-search-mcp", "--with", "mcp>=1.2.0,<2.0.0", "paper-search-mcp"}};
}

}  // namespace

std::optional<CommandLine> find_paper_mcp_launcher() {
  auto launcher = find_server();
  if (!launcher) return std::nullopt;
  // Applies to either kind of launch and makes Python use UTF-8 whatever the system locale is.
  launcher->env = {{"PYTHONUTF8", "1"}, {"PYTHONIOENCODING", "utf-8"}};
  if (const auto contact = deployment::contact_email()) launcher->env["PAPER_SEARCH_MCP_UNPAYWALL_EMAIL"] = contact;
  return launcher;
}

// Arguments are not quoted, so this is no shell input: `<` and `>` in the version range would
// redirect.
std::string launcher_text(const CommandLine& launcher) {
  return fmt::format("{} {}", launcher.program, join(launcher.args, " "));
}

}  // namespace orvanta::mcp_client
