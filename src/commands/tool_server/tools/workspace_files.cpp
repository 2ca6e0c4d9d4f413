/*
 * Lists the files of a call's workspace as pretty-printed JSON. The walk passes its entries to one
 * callback, which gathers files with their sizes, and the list is then sorted by path, so the
 * result does not depend on the order of the walk.
 */
#include "base/text.h"
#include "base/walk.h"
#include "commands/tool_server/tools/tools.h"

namespace orvanta::tool_server {
namespace {

constexpr size_t kMaxDepth = 4;
constexpr std::string_view kBuildEndings[] = {".aux", ".log", ".out", ".fls", ".fdb_latexmk"};

struct WorkspaceFile {
  std::string path;
  uint64_t size_bytes;
};
ORVANTA_RECORD(WorkspaceFile, snake_case, path, size_bytes)

bool is_build_file(std::string_view name) {
  // Only the end of the name counts: "main.log" is left out, "main.log.txt" is kept.
  return std::ranges::any_of(kBuildEndings, [name](std::string_view ending) { return name.ends_with(ending); });
}

}  // namespace

std::string list_workspace_files(const ToolCall& call) {
  std::vector<WorkspaceFile> files;
  const auto collect = [&](const WalkEntry& entry) {
    // A link to a file is listed as the file; a link to a folder is not entered.
    const auto info = entry.kind == FileKind::directory ? std::nullopt : try_file_info(entry.path);
    const bool is_file = entry.kind == FileKind::file || (info && info->kind == FileKind::file);
    // A file whose information could not be read is still listed, with size 0.
    if (is_file && !is_build_file(entry.name)) files.push_back({entry.relative, info ? info->size : 0});
    return entry.relative == ".git" ? WalkStep::skip_children : WalkStep::proceed;
  };
  walk(call.workspace, collect, {.max_depth = kMaxDepth});
  std::ranges::sort(files, {}, &WorkspaceFile::path);
  return Json::object({{"files", files}, {"workspace_dir", call.workspace}}).dump_pretty();
}

}  // namespace orvanta::tool_server
