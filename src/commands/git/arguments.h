// Keeps what the user typed from reaching git as an option, as a path outside the repository, or as a transport that
// runs a program. Each check throws its refusal.
#pragma once

#include <string_view>

#include "base/path.h"

namespace orvanta::git {

/// Accepts https://, http://, ssh:// and user@host:path, with white space around them.
void validate_git_remote_url(std::string_view url);

Path validate_git_file_paths(const Path& repo_dir, std::string_view file);

/// For an entry that may be deleted: judges exactly this name, and a link by where it lies, not by where it leads.
Path validate_git_discard_path(const Path& repo_dir, std::string_view file);

/// Only ASCII letters, digits, ".", "_" and "-", as in the name of a remote or a repository.
bool is_plain_name(std::string_view name);

}  // namespace orvanta::git
