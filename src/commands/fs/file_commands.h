// Reading and changing the files of the open project. Paths are absolute or relative to its root, and errors name
// them as they were sent. Text is UTF-8 and is never converted.
#pragma once

#include "commands/fs/project.h"
#include "shell/command_table.h"

namespace orvanta::fs {

void create_file(ProjectState& state, const Path& path, const std::optional<std::string>& encoding);
void create_directory(ProjectState& state, const Path& path);

std::string read_file(ProjectState& state, const Path& path);
RawBytes read_binary_file(ProjectState& state, const Path& path);

void write_file(ProjectState& state, const Path& path, const std::string& content,
                const std::optional<std::string>& encoding);
void write_binary_file(ProjectState& state, const Path& path, const Bytes& bytes);

/// Both act on a link itself, never on what it points to. Renaming overwrites nothing.
void rename_path(ProjectState& state, const Path& old_path, const Path& new_path);
void delete_path(ProjectState& state, const Path& path);

}  // namespace orvanta::fs
