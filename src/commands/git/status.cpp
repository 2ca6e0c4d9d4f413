/*
 * Collects a repository's branch, changes, first remote and distance from its upstream into one
 * record. Whether there are commits is settled first, because the branch and upstream queries
 * depend on it. The remaining queries are separate git runs, most of them started concurrently,
 * and are joined when the record is built. Each query replaces a failure with a default, so one
 * that fails doesn't spoil the others.
 */
#include "commands/git/status.h"

#include "base/concurrently.h"
#include "base/files.h"
#include "base/text.h"

namespace orvanta::git {
namespace {

struct Divergence {
  uint32_t ahead = 0;
  uint32_t behind = 0;
};

// Other letters, such as "M" for modified or "T" for a changed type, fall to the default.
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

/// With "-z" names come without quotes and escapes, so the panel can hand them back as they are.
std::vector<GitFileChange> read_changes(const Path& repo_dir) {
  // `ask_git` would not do here: it trims, and the first entry can start with a blank that
  // matters, as in " M a.tex".
  const auto ask = [&] { return run_git(repo_dir, {"status", "--porcelain", "-z"}); };
  const std::string output = if_possible(ask).value_or("");
  const std::vector<std::string_view> entries = split(output, {"\0", 1});
  std::vector<GitFileChange> changes;
  // Every entry ends in a NUL, so the last piece is empty and is left out. The bound also keeps
  // `entries[++i]` within range.
  for (size_t i = 0; i + 1 < entries.size(); ++i) {
    const std::string_view entry = entries[i];
    if (entry.size() < 3) continue;
    const bool staged = entry[0] != ' ' && entry[0] != '?';
    const bool origin_follows = contains_any(entry.substr(0, 2), {"R", "C"});
    // With "-z" the new name comes first and the old one is the next entry, which is consumed
    // here. "R  new" followed by "old" gives "old -> new".
    const std::string origin = origin_follows ? fmt::format("{} -> ", entries[++i]) : "";
    changes.push_back({origin + std::string(entry.substr(3)), status_of(entry[staged ? 0 : 1]), staged});
  }
  return changes;
}

std::string read_branch(const Path& repo_dir, bool with_commits) {
  return if_possible([&] { return current_branch(repo_dir, with_commits); }).value_or(kDefaultBranch);
}

std::optional<std::string> read_first_remote(const Path& repo_dir) {
  const std::string remotes = ask_git(repo_dir, {"remote"}).value_or("");
  if (remotes.empty()) return std::nullopt;
  // The list isn't empty at this point, so it has a first line.
  return ask_git(repo_dir, {"remote", "get-url", "--", std::string(split_lines(remotes).front())});
}

Divergence read_divergence(const Path& repo_dir) {
  // The left side counts commits that only HEAD has, the right side those that only the upstream
  // has: "2", a tab and "3" mean 2 ahead and 3 behind. Without an upstream git fails, and both
  // stay 0.
  const std::string output = ask_git(repo_dir, {"rev-list", "--left-right", "--count", "HEAD...@{u}"}).value_or("");
  const auto counts = split(output, "\t");
  if (counts.size() != 2) return {};
  return {parse_number<uint32_t>(counts[0]).value_or(0), parse_number<uint32_t>(counts[1]).value_or(0)};
}

}  // namespace

GitStatus git_status(fs::ProjectState& project, const Path& dir) {
  const Path repo_dir = resolve_repo_dir(project, dir);
  // Only a folder that holds ".git" itself counts. One further down in a repository gets the
  // default answer, with `is_repo` false.
  if (!path_exists(repo_dir / ".git")) return {};
  const bool with_commits = has_commits(repo_dir);

  // The tasks refer to local variables of this function, so their results must be fetched before
  // it returns.
  auto branch = start_concurrently([&] { return read_branch(repo_dir, with_commits); });
  auto changes = start_concurrently([&] { return read_changes(repo_dir); });
  auto remote = start_concurrently([&] { return read_first_remote(repo_dir); });
  auto upstream = start_concurrently([&] { return with_commits && has_upstream(repo_dir); });
  const Divergence divergence = with_commits ? read_divergence(repo_dir) : Divergence{};
  return {.branch = branch.get(),
          .remote = remote.get(),
          .ahead = divergence.ahead,
          .behind = divergence.behind,
          .has_upstream = upstream.get(),
          .has_commits = with_commits,
          .changes = changes.get(),
          .is_repo = true};
}

}  // namespace orvanta::git
