// Exchanging commits with other repositories. The first pull or push of a branch links it to its namesake on "origin".
#pragma once

#include "commands/fs/project.h"

namespace orvanta::git {

/// `directory` is absolute and may lie outside the open project. Gives its canonical form.
Path git_clone(App& app, fs::ProjectState& project, const std::string& url, const Path& directory);

void git_add_remote(fs::ProjectState& project, const Path& dir, const std::string& name, const std::string& url);

/// Does nothing in a repository without remotes.
void git_fetch(fs::ProjectState& project, const Path& dir);
/// Merges, unless the user's git settings say otherwise.
void git_pull(fs::ProjectState& project, const Path& dir);
void git_push(fs::ProjectState& project, const Path& dir);

}  // namespace orvanta::git
