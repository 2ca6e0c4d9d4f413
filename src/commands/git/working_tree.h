// What git does without a network: creating a repository, staging, committing, comparing and discarding. Files are
// named relative to `dir`.
#pragma once

#include "commands/git/runner.h"

namespace orvanta::git {

/// Also writes an ignore file for TeX's by-products, unless there is one.
void git_init(fs::ProjectState& project, const Path& dir);

/// In both "." stands for everything.
void git_add(fs::ProjectState& project, const Path& dir, const Arguments& files);
void git_unstage(fs::ProjectState& project, const Path& dir, const Arguments& files);

/// Gives the new commit's short hash.
std::string git_commit(fs::ProjectState& project, const Path& dir, const std::string& message);

std::string git_diff(fs::ProjectState& project, const Path& dir, const std::optional<std::string>& file, bool staged);

/// Restores a tracked file from the index, and deletes an untracked one.
void git_discard_file(fs::ProjectState& project, const Path& dir, const std::string& file);
void git_discard_all(fs::ProjectState& project, const Path& dir);

}  // namespace orvanta::git
