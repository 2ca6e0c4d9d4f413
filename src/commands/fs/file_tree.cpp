#include "commands/fs/file_tree.h"

#include <algorithm>

#include "base/files.h"
#include "commands/fs/workspace.h"

namespace orvanta::fs {
namespace {

/// An empty project and one that could not be read are not the same answer, so only a folder below the top may fail.
std::vector<FileNode> scan_project_tree(const Path& folder, const std::string& prefix) {
  auto entries = prefix.empty() ? attempt("Failed to read directory: ", [&] { return list_dir(folder); })
                                : if_possible([&] { return list_dir(folder); }).value_or(std::vector<DirEntry>{});
  std::ranges::stable_partition(entries, [](const DirEntry& entry) { return entry.kind == FileKind::directory; });

  std::vector<FileNode> nodes;
  nodes.reserve(entries.size());
  for (const auto& [name, kind] : entries) {
    if (kind == FileKind::link || is_ignored_folder_name(name)) continue;
    FileNode& node = nodes.emplace_back(name, prefix + name, NodeType::file);
    if (kind != FileKind::directory) continue;
    node.type = NodeType::directory;
    node.children = scan_project_tree(folder / name, node.path + '/');
  }
  return nodes;
}

}  // namespace

std::vector<FileNode> get_file_tree(ProjectState& state, const Path& dir) {
  return scan_project_tree(resolve_project_directory(state, dir), "");
}

}  // namespace orvanta::fs
