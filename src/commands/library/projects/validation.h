// Checks on the names and folders of research projects, which end up in paths.
#pragma once

#include <optional>
#include <string>

#include "base/path.h"

namespace orvanta::library {

inline constexpr std::string_view kProjectIdLabel = "研究项目 ID";
inline constexpr std::string_view kProjectNameLabel = "研究项目名称";

/// Whether the text holds ".." or NUL.
bool could_escape_folder(std::string_view text);

/// The trimmed value, unless it is blank or could be read as a path. `label` names it in the refusal.
std::string validate_safe_text(std::string_view label, std::string_view value);

/// The normalised folder, which need not exist; nothing for a blank one. A relative one lies among the workspaces.
std::optional<std::string> validate_project_workspace_dir(const std::optional<std::string>& folder);

}  // namespace orvanta::library
