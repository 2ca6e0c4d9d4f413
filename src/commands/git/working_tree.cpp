/*
 * Changes and compares the files of a repository through git. Names from the panel are checked
 * against the repository before git gets them as literal names. Discarding one file takes two
 * ways, depending on git's status: tracked content is restored by git, while untracked entries are
 * deleted here directly, after their paths have been worked out from the status output.
 */
#include "commands/git/working_tree.h"

#include "base/deployment.h"
#include "base/files.h"
#include "base/text.h"
#include "commands/fs/atomic_write.h"
#include "commands/fs/path_guard.h"
#include "commands/git/arguments.h"
#include "platform/http.h"
#include "shell/resources.h"

namespace orvanta::git {
namespace {

// How a record for an untracked entry begins in git's porcelain status; the name follows at once.
constexpr std::string_view kUntracked = "?? ";
constexpr size_t kMaxIgnoreFileBytes = 1024 * 1024;

// Throws on a refusal, and `git_init` then falls back on the bundled copy. The time limit keeps a
// slow network from holding up the new repository for long.
std::string download_ignore_file() {
  HttpResponse response = HttpClient().send(
      {.url = fmt::format("https://{}/github/gitignore/main/TeX.gitignore", deployment::kGitHubRawHost),
       .total_timeout = 5s});
  if (!response.ok()) fail("{}", response.status_text());
  return response.read_body(kMaxIgnoreFileBytes);
}

void run_on_checked_files(const Path& repo_dir, const Arguments& args, const Arguments& files) {
  // All names are checked before git runs, so one bad name stops the whole call with nothing
  // changed. "." is let through here because the check refuses the repository root.
  for (const std::string& file : files) {
    if (trim(file) != ".") validate_git_file_paths(repo_dir, file);
  }
  run_git_on_files(repo_dir, args, files);
}

void remove_untracked(const Path& entry) {
  // Looks at the entry itself, not at what a link leads to, and gives a failure here its own
  // message.
  attempt(fmt::format("Failed to inspect {}: ", entry), [&] { file_info(entry, Links::keep); });
  attempt(fmt::format("Failed to remove {}: ", entry), [&] { remove_tree(entry); });
}

/// The entries of a folder that also holds tracked files lie below it, and only they go.
void remove_listed_entries(const Path& repo_dir, const Path& target, std::string_view status) {
  // The status names paths from the top of the work tree, which may lie above `repo_dir`.
  const Path top = canonical_path(repo_dir / trim(run_git(repo_dir, {"rev-parse", "--show-cdup"})));
  for (std::string_view line : split(status, {"\0", 1})) {
    const auto name = strip_prefix(line, kUntracked);
    if (!name) continue;
    const Path entry = tidy_path(top / *name);
    // The listed entry is the target or a folder around it. If git lists "new/" and the target is
    // "new/a.tex", only that file is removed, not the folder.
    if (path_starts_with(target, entry)) return remove_untracked(target);
    // Here the target is a folder around the entry: for "figs", a listed "figs/tmp.png" goes, and
    // tracked files stay because they aren't listed as untracked. Each entry passes the path guard
    // again before it is deleted.
    if (path_starts_with(entry, target)) remove_untracked(fs::resolve_unlink_target(entry, repo_dir));
  }
}

}  // namespace

void git_init(fs::ProjectState& project, const Path& dir) {
  const Path repo_dir = resolve_repo_dir(project, dir);
  run_git(repo_dir, {"init"});
  const Path ignore_file = repo_dir / ".gitignore";
  // A link counts as present even if it leads nowhere, so it isn't replaced.
  if (path_exists(ignore_file, Links::keep)) return;
  const std::string rules = if_possible(download_ignore_file).value_or(std::string(resource("git/TeX.gitignore")));
  attempt("Failed to create .gitignore: ", [&] { fs::write_file_atomic(ignore_file, rules); });
}

void git_add(fs::ProjectState& project, const Path& dir, const Arguments& files) {
  run_on_checked_files(resolve_repo_dir(project, dir), {"add"}, files);
}

void git_unstage(fs::ProjectState& project, const Path& dir, const Arguments& files) {
  run_on_checked_files(resolve_repo_dir(project, dir), {"reset", "HEAD"}, files);
}

std::string git_commit(fs::ProjectState& project, const Path& dir, const std::string& message) {
  const Path repo_dir = resolve_repo_dir(project, dir);
  // The message is an argument of its own after "-m", so it may start with "-" or contain line
  // breaks.
  run_git(repo_dir, {"commit", "-m", message});
  return trimmed(run_git(repo_dir, {"rev-parse", "--short", "HEAD"}));
}

std::string git_diff(fs::ProjectState& project, const Path& dir, const std::optional<std::string>& file, bool staged) {
  const Path repo_dir = resolve_repo_dir(project, dir);
  // Plain "diff" compares the work tree with the index, "--staged" the index with the last commit.
  const Arguments args = staged ? Arguments{"diff", "--staged"} : Arguments{"diff"};
  if (!file) return run_git(repo_dir, args);
  validate_git_file_paths(repo_dir, *file);
  return run_git_on_files(repo_dir, args, {*file});
}

void git_discard_file(fs::ProjectState& project, const Path& dir, const std::string& file) {
  const Path repo_dir = resolve_repo_dir(project, dir);
  const Path target = validate_git_discard_path(repo_dir, file);
  const std::string status = run_git_on_files(repo_dir, {"status", "--porcelain", "-z"}, {file});
  // The first record decides. An empty status, as for an unchanged file, goes to checkout.
  if (status.starts_with(kUntracked)) {
    remove_listed_entries(repo_dir, target, status);
  } else {
    run_git_on_files(repo_dir, {"checkout"}, {file});
  }
}

void git_discard_all(fs::ProjectState& project, const Path& dir) {
  const Path repo_dir = resolve_repo_dir(project, dir);
  // Files are restored from the index, so staged changes survive.
  run_git(repo_dir, {"checkout", "--", "."});
  // "-d" includes untracked folders. Ignored files stay, since that would take "-x".
  run_git(repo_dir, {"clean", "-fd"});
}

}  // namespace orvanta::git
