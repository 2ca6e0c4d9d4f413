// The state of a repository as the panel shows it. A query that fails leaves its part at the default, never an error.
#pragma once

#include "base/record.h"
#include "commands/git/runner.h"

namespace orvanta::git {

enum class ChangeStatus { modified, added, deleted, renamed, untracked };
ORVANTA_ENUM(ChangeStatus, modified, added, deleted, renamed, untracked)

struct GitFileChange {
  std::string path;  ///< "old -> new" for a rename; a folder ends in "/".
  ChangeStatus status;
  bool staged;
};
ORVANTA_RECORD(GitFileChange, camel_case, path, status, staged)

struct GitStatus {
  std::string branch;
  std::optional<std::string> remote;  ///< The address of the first remote.
  uint32_t ahead = 0;
  uint32_t behind = 0;
  bool has_upstream = false;
  bool has_commits = false;
  std::vector<GitFileChange> changes;
  bool is_repo = false;
};
ORVANTA_RECORD(GitStatus, camel_case, branch, remote, ahead, behind, has_upstream, has_commits, changes, is_repo)

GitStatus git_status(fs::ProjectState& project, const Path& dir);

}  // namespace orvanta::git
