// The project as the file browser shows it: folders before files, without links or tool output.
#pragma once

#include "base/record.h"
#include "commands/fs/project.h"

namespace orvanta::fs {

enum class NodeType { directory, file };
ORVANTA_ENUM(NodeType, directory, file)

struct FileNode {
  std::string name;
  std::string path;  ///< Relative to the folder that was asked for.
  NodeType type;
  std::optional<std::vector<FileNode>> children;
};
ORVANTA_RECORD(FileNode, snake_case, name, path, type, (children, omit_empty))

/// Fails when `dir` itself cannot be read; a folder below it that cannot be read shows as empty.
std::vector<FileNode> get_file_tree(ProjectState& state, const Path& dir);

}  // namespace orvanta::fs
