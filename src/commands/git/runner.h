// Runs git in a folder of the open project, and answers the questions that several commands ask of a repository.
// git gets no input and no terminal, so a prompt for a password fails instead of waiting.
#pragma once

#include <string>
#include <vector>

#include "commands/fs/project.h"
#include "platform/child.h"

namespace orvanta::git {

using Arguments = std::vector<std::string>;

Path resolve_repo_dir(const fs::ProjectState& project, const Path& dir);

/// The program's output as valid UTF-8. When it fails, throws its error output, or its output when that is blank.
std::string output_of(const CommandLine& command);

std::string run_git(const Path& repo_dir, const Arguments& args);
/// Appends `files` so that git reads them as names, never as options or patterns.
std::string run_git_on_files(const Path& repo_dir, Arguments args, const Arguments& files);
/// The trimmed output, or nothing when git fails.
std::optional<std::string> ask_git(const Path& repo_dir, const Arguments& args);

bool has_commits(const Path& repo_dir);
bool has_upstream(const Path& repo_dir);
/// "HEAD" when it is detached. Without commits, the branch that the first one will start.
std::string current_branch(const Path& repo_dir, bool with_commits);
inline constexpr char kDefaultBranch[] = "main";

}  // namespace orvanta::git
