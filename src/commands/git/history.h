// Recent commits, newest first. A repository without any has an empty history, which is no error.
#pragma once

#include "base/record.h"
#include "commands/fs/project.h"

namespace orvanta::git {

struct GitLogEntry {
  std::string hash;
  std::string short_hash;
  std::string message;  ///< The subject line.
  std::string author;
  std::string date;
};
ORVANTA_RECORD(GitLogEntry, camel_case, hash, short_hash, message, author, date)

std::vector<GitLogEntry> git_log(fs::ProjectState& project, const Path& dir, std::optional<int32_t> limit);

/// The lines of git's own drawing of all branches.
std::vector<std::string> git_graph(fs::ProjectState& project, const Path& dir, std::optional<int32_t> limit);

}  // namespace orvanta::git
