#include "commands/git/status.h"

#include <future>

#include "base/files.h"
#include "base/text.h"

namespace orvanta::git {
namespace {

struct Divergence {
  uint32_t ahead = 0;
  uint32_t behind = 0;
};

ChangeStatus status_of(char code) {
  switch (code) {
    case '?':
      return ChangeStatus::untracked;
    case 'A':
      return ChangeStatus::added;
    case 'D':
      return ChangeStatus::deleted;
    case 'R':
      return ChangeStatus::renamed;
    default:
      return ChangeStatus::modified;
  }
}

std::vector<GitFileChange> read_changes(const Path& repo_dir) {
  const std::string output = if_possible([&] { return run_git(repo_dir, {"status", "--porcelain"}); }).value_or("");
  std::vector<GitFileChange> changes;
  for (std::string_view line : split_lines(output)) {
    if (line.size() < 3) continue;
    const bool staged = line[0] != ' ' && line[0] != '?';
    // git quotes a name with a space in it, but not one with a full-width space, which is part of the name too.
    changes.push_back({std::string(trim(line.substr(3), "\"")), status_of(line[staged ? 0 : 1]), staged});
  }
  return changes;
}

std::string read_branch(const Path& repo_dir, bool with_commits) {
  return if_possible([&] { return current_branch(repo_dir, with_commits); }).value_or(kDefaultBranch);
}

std::optional<std::string> read_first_remote(const Path& repo_dir) {
  const std::string remotes = ask_git(repo_dir, {"remote"}).value_or("");
  if (remotes.empty()) return std::nullopt;
  return ask_git(repo_dir, {"remote", "get-url", "--", std::string(split_lines(remotes).front())});
}

Divergence read_divergence(const Path& repo_dir) {
  const std::string output = ask_git(repo_dir, {"rev-list", "--left-right", "--count", "HEAD...@{u}"}).value_or("");
  const auto counts = split(output, "\t");
  if (counts.size() != 2) return {};
  return {parse_number<uint32_t>(counts[0]).value_or(0), parse_number<uint32_t>(counts[1]).value_or(0)};
}

}  // namespace

GitStatus git_status(fs::ProjectState& project, const Path& dir) {
  const Path repo_dir = resolve_repo_dir(project, dir);
  if (!path_exists(repo_dir / ".git")) return {};
  const bool with_commits = has_commits(repo_dir);

  const auto start = [&](auto query, auto... more) { return std::async(std::launch::async, query, repo_dir, more...); };
  auto branch = start(read_branch, with_commits);
  auto changes = start(read_changes);
  auto remote = start(read_first_remote);
  auto upstream = with_commits ? start(has_upstream) : std::future<bool>();
  const Divergence divergence = with_commits ? read_divergence(repo_dir) : Divergence{};
  return {.branch = branch.get(),
          .remote = remote.get(),
          .ahead = divergence.ahead,
          .behind = divergence.behind,
          .has_upstream = upstream.valid() && upstream.get(),
          .has_commits = with_commits,
          .changes = changes.get(),
          .is_repo = true};
}

}  // namespace orvanta::git
