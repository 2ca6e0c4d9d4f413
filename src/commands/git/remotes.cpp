/*
 * Clones repositories, adds remotes, and fetches, pulls and pushes. Cloning runs outside any
 * repository and has its target authorised against a list of folders; the others first resolve
 * `dir` within the open project. Addresses are validated before git sees them. Pull and push both
 * require "origin" and then meet in `exchange_branch`, which names the remote and branch only
 * while no upstream is set.
 */
#include "commands/git/remotes.h"

#include "base/error.h"
#include "base/text.h"
#include "commands/fs/external_path.h"
#include "commands/git/arguments.h"
#include "commands/git/runner.h"
#include "platform/folders.h"

namespace orvanta::git {
namespace {

// A folder that can't be determined is left out, so that it doesn't stop a clone into one of the
// others.
std::vector<Path> clone_roots(const fs::ProjectState& project) {
  std::vector<Path> roots;
  for (const auto& root :
       {project.root.copy(), if_possible([] { return app_data_dir() / "workspaces"; }),
        user_folder(UserFolder::documents), user_folder(UserFolder::desktop), if_possible(home_dir)}) {
    if (root) roots.push_back(*root);
  }
  return roots;
}

void require_origin(const Path& repo_dir) {
  if (!ask_git(repo_dir, {"remote", "get-url", "origin"})) {
    fail("No remote named 'origin'. Add or publish a remote first.");
  }
}

/// Unless it is told how, git refuses to pull into a branch that has diverged, and the panel has no other way on.
Arguments pull_settings(const Path& repo_dir) {
  // git exits with an error when no setting matches, and `ask_git` turns that into nothing.
  const bool user_has_chosen = ask_git(repo_dir, {"config", "--get-regexp", R"(^pull\.(rebase|ff)$)"}).has_value();
  // These are options of git itself and must precede the verb, as in "-c pull.rebase=false pull".
  return user_has_chosen ? Arguments{} : Arguments{"-c", "pull.rebase=false"};
}

/// `verb` is "pull" or "push"; `args` go before it.
void exchange_branch(const Path& repo_dir, Arguments args, const std::string& verb, const std::string& branch) {
  // "HEAD" is what `current_branch` gives when no branch is checked out.
  if (branch == "HEAD") fail("Cannot {} from detached HEAD", verb);
  args.push_back(verb);
  // A first push of "main" becomes "push --set-upstream origin main"; later ones are a bare
  // "push", and git finds the branch itself.
  if (!has_upstream(repo_dir)) {
    // git makes no such branch, but a repository from elsewhere can have one, and "--upload-pack=" runs a program.
    if (branch.starts_with('-')) fail("Invalid branch name: cannot start with '-'");
    args.insert(args.end(), {"--set-upstream", "origin", branch});
  }
  run_git(repo_dir, args);
}

}  // namespace

Path git_clone(App& app, fs::ProjectState& project, const std::string& url, const Path& directory) {
  validate_git_remote_url(url);
  Path target = fs::authorize_external_path(directory, clone_roots(project), app.fs_scope());
  // After "--" git reads no more options. The address is trimmed here because validation accepts
  // blanks around it, and the target is the authorised path, not the one that was passed in. The
  // setting bars git's local file transport for this command.
  run_git({}, {"-c", "protocol.file.allow=never", "clone", "--", trimmed(url), target});
  return target;
}

void git_add_remote(fs::ProjectState& project, const Path& dir, const std::string& name, const std::string& url) {
  const Path repo_dir = resolve_repo_dir(project, dir);
  const std::string remote = trimmed(name);
  // `is_plain_name` accepts both an empty name and a leading "-", so they are refused here.
  if (remote.empty() || remote.starts_with('-')) fail("Invalid remote name");
  if (!is_plain_name(remote)) fail("Invalid remote name: contains disallowed characters");
  validate_git_remote_url(url);
  run_git(repo_dir, {"remote", "add", "--", remote, trimmed(url)});
}

void git_fetch(fs::ProjectState& project, const Path& dir) {
  const Path repo_dir = resolve_repo_dir(project, dir);
  // "--prune" also drops the local records of branches that are gone from the remote.
  if (!is_blank(run_git(repo_dir, {"remote"}))) run_git(repo_dir, {"fetch", "--all", "--prune"});
}

void git_pull(fs::ProjectState& project, const Path& dir) {
  const Path repo_dir = resolve_repo_dir(project, dir);
  require_origin(repo_dir);
  // A repository without commits can pull too, so the branch is looked up in the way that fits.
  exchange_branch(repo_dir, pull_settings(repo_dir), "pull", current_branch(repo_dir, has_commits(repo_dir)));
}

void git_push(fs::ProjectState& project, const Path& dir) {
  const Path repo_dir = resolve_repo_dir(project, dir);
  if (!has_commits(repo_dir)) fail("No commits to push");
  require_origin(repo_dir);
  // `true` relies on the check for commits above.
  exchange_branch(repo_dir, {}, "push", current_branch(repo_dir, true));
}

}  // namespace orvanta::git
