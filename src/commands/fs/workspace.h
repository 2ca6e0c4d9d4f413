// What several features agree on about a project's folder: where it lies, which names are safe in it, which of its
// folders are tool output, and that its store of paper versions is read-only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/path.h"

namespace orvanta::fs {

inline constexpr std::string_view kPaperVersionsFolder = ".orvanta-paper-versions";

/// Refuses a system, credential or settings folder as a workspace, and so the root folder and the home folder, which
/// hold them. The path is already normalised.
void check_workspace_location(const Path& folder);

/// Refuses a path with the version store among its components.
void reject_paper_versions_path(const Path& path);

/// Dependency, build and tool folders, which neither the file tree nor the watcher shows.
bool is_ignored_folder_name(std::string_view name);

/// At most 48 ASCII letters, digits, "-" and "_"; never empty.
std::string sanitize_path_segment(std::string_view text);

Path opencode_runtime_dir();

/// The custom folder, unchecked, when one is given; else the project's folder among the application's workspaces.
Path resolve_project_workspace_dir(std::string_view project_id, const std::optional<std::string>& custom_dir = {});

/// A relative path from a template or an archive, without its trailing "/", if it is safe on every desktop system.
std::optional<std::string> validate_template_relative_path(std::string_view path);

}  // namespace orvanta::fs
