/*
 * Drives the `gh` program: it asks who is signed in, opens the sign-in, and creates a repository
 * from a project folder. The sign-in and the query share no state here; `gh_check` runs the
 * program afresh on every call. Creation resolves the folder and checks the name before anything
 * is run, then builds one argument list that also sets the remote and, if there are commits,
 * pushes.
 */
#include "commands/git/github.h"

#include <re2/re2.h>

#include "base/deployment.h"
#include "base/text.h"
#include "commands/git/arguments.h"
#include "commands/git/runner.h"
#include "platform/process.h"

namespace orvanta::git {
namespace {

constexpr size_t kMaxNameBytes = 100;

/// Older releases of gh know one account per host, and so no "--active".
ProcessResult auth_status() {
  // "--active" must stay last, because `pop_back` removes it for the second try.
  CommandLine command{.program = "gh", .args = {"auth", "status", "--hostname", deployment::kGitHubHost, "--active"}};
  ProcessResult result = run_process(command);
  if (!contains(result.err, "unknown flag: --active")) return result;
  command.args.pop_back();
  return run_process(command);
}

/// "Logged in to HOST account NAME", which older releases word as "Logged in to HOST as NAME".
std::string username_in(const std::string& report) {
  // "account alice (keyring)" gives "alice", and "Logged in to github.com as bob" gives "bob".
  // Without a match the name stays empty.
  static const RE2 kAccount(R"((?:account|Logged in to \S+ as) [ \t]*(\S*))");
  std::string username;
  RE2::PartialMatch(report, kAccount, &username);
  return username;
}

void check_repository_name(std::string_view name) {
  if (name.empty()) fail("Invalid repository name: cannot be empty");
  // `front` needs a name that isn't empty, so the test above must come first. Both characters are
  // allowed further on, hence this separate check.
  if (contains("-.", name.front())) fail("Invalid repository name: cannot start with '-' or '.'");
  if (name.size() > kMaxNameBytes) fail("Invalid repository name: exceeds 100 characters");
  if (!is_plain_name(name)) fail("Invalid repository name: only ASCII letters, digits, '.', '_', and '-' are allowed");
}

}  // namespace

GhStatus gh_check() {
  // `output_of` throws when the program fails; that becomes an empty result here, and all fields
  // keep their defaults.
  if (!if_possible([] { output_of({.program = "gh", .args = {"--version"}}); })) return {};
  const ProcessResult status = auth_status();
  // Both streams are searched, so it doesn't matter which one `gh` reports on. The line break
  // keeps the end of one from running into the start of the other.
  return {.installed = true,
          .authenticated = status.success(),
          .username = username_in(to_valid_utf8(status.out + '\n' + status.err))};
}

std::string gh_auth_login() {
  spawn_detached({.program = "x-terminal-emulator",
                  .args = {"-e", "gh", "auth", "login", "--web", "--git-protocol", "https", "--hostname",
                           deployment::kGitHubHost}});
  return "Authentication started";
}

CreatedRepository gh_create_repo(fs::ProjectState& project, const Path& dir, const std::string& name, bool is_private,
                                 const std::optional<std::string>& description) {
  const Path repo_dir = resolve_repo_dir(project, dir);
  const std::string repository = trimmed(name);
  check_repository_name(repository);
  Arguments args = {"repo",       "create",         repository, is_private ? "--private" : "--public",
                    "--source=.", "--remote=origin"};
  if (has_commits(repo_dir)) args.push_back("--push");
  // Joined with "=", a description that starts with "-" is still read as the option's value.
  if (non_blank(description)) args.push_back("--description=" + *description);
  // The repository name carries no host, so the environment tells `gh` where to create it.
  const std::string output =
      output_of({.program = "gh", .args = args, .cwd = repo_dir, .env = {{"GH_HOST", deployment::kGitHubHost}}});
  // The push that follows the creation prints there too.
  return {.url = trimmed(trim(output).substr(0, trim(output).find('\n'))), .name = repository};
}

}  // namespace orvanta::git
