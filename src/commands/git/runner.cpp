/*
 * Runs a program and turns its exit into either text or an exception. `run_git` adds the settings
 * that all git commands share, `run_git_on_files` puts file names behind it, and `ask_git` makes a
 * failure an empty answer. The questions about commits and upstream look only at whether git
 * succeeded.
 */
#include "commands/git/runner.h"

#include "base/files.h"
#include "base/text.h"
#include "commands/fs/path_guard.h"
#include "platform/process.h"

namespace orvanta::git {

Path resolve_repo_dir(const fs::ProjectState& project, const Path& dir) {
  Path repo_dir = fs::resolve_path_within_root(dir, fs::current_project_root(project));
  if (!is_dir(repo_dir)) fail("Repository directory does not exist");
  return repo_dir;
}

std::string output_of(const CommandLine& command) {
  const ProcessResult result = run_process(command);
  if (result.success()) return to_valid_utf8(result.out);
  // git prints some refusals on its normal output, such as a commit with nothing to commit.
  const std::string& reason = is_blank(result.err) ? result.out : result.err;
  fail("{}", is_blank(reason) ? result.status.describe() : to_valid_utf8(reason));
}

std::string run_git(const Path& repo_dir, const Arguments& args) {
  // The first setting keeps letters beyond ASCII in file names from being printed as octal
  // escapes. The second bars the transport that runs a command given in the address.
  Arguments all = {"-c", "core.quotepath=false", "-c", "protocol.ext.allow=never"};
  all.insert(all.end(), args.begin(), args.end());
  return output_of({.program = "git", .args = std::move(all), .cwd = repo_dir});
}

std::string run_git_on_files(const Path& repo_dir, Arguments args, const Arguments& files) {
  // This is an option of git itself and must come before the command: "add" with "a*.tex" becomes
  // "--literal-pathspecs add -- a*.tex".
  args.insert(args.begin(), "--literal-pathspecs");
  args.push_back("--");
  args.insert(args.end(), files.begin(), files.end());
  return run_git(repo_dir, args);
}

std::optional<std::string> ask_git(const Path& repo_dir, const Arguments& args) {
  // Success without output gives an empty string, which differs from nothing.
  return if_possible([&] { return trimmed(run_git(repo_dir, args)); });
}

bool has_commits(const Path& repo_dir) { return ask_git(repo_dir, {"rev-parse", "--verify", "HEAD"}).has_value(); }

bool has_upstream(const Path& repo_dir) {
  return ask_git(repo_dir, {"rev-parse", "--abbrev-ref", "--symbolic-full-name", "@{u}"}).has_value();
}

std::string current_branch(const Path& repo_dir, bool with_commits) {
  // `rev-parse` can't resolve HEAD before the first commit, but `symbolic-ref` can still read the
  // branch name.
  if (with_commits) return trimmed(run_git(repo_dir, {"rev-parse", "--abbrev-ref", "HEAD"}));
  return ask_git(repo_dir, {"symbolic-ref", "--short", "HEAD"}).value_or(kDefaultBranch);
}

}  // namespace orvanta::git
