/*
 * Enters the functions of this folder in the shell's command table, grouped into work on the local
 * files, exchange with remotes, queries and GitHub. Beside each function stand the names of its
 * arguments, in the order of its parameters. The application and project state are parameters too,
 * but get no name here: `git_clone` takes four parameters and lists two.
 */
#include "commands/git/commands.h"

#include "commands/git/github.h"
#include "commands/git/history.h"
#include "commands/git/remotes.h"
#include "commands/git/status.h"
#include "commands/git/working_tree.h"
#include "shell/command_table.h"

namespace orvanta::git {

namespace {

void register_commands(CommandTable& table) {
  table.add("git_init", git_init, {"dir"});
  table.add("git_add", git_add, {"dir", "files"});
  table.add("git_unstage", git_unstage, {"dir", "files"});
  table.add("git_commit", git_commit, {"dir", "message"});
  table.add("git_diff", git_diff, {"dir", "file", "staged"});
  table.add("git_discard_file", git_discard_file, {"dir", "file"});
  table.add("git_discard_all", git_discard_all, {"dir"});

  table.add("git_clone", git_clone, {"url", "directory"});
  table.add("git_add_remote", git_add_remote, {"dir", "name", "url"});
  table.add("git_fetch", git_fetch, {"dir"});
  table.add("git_pull", git_pull, {"dir"});
  table.add("git_push", git_push, {"dir"});

  table.add("git_status", git_status, {"dir"});
  table.add("git_log", git_log, {"dir", "limit"});
  table.add("git_graph", git_graph, {"dir", "limit"});

  table.add("gh_check", gh_check);
  table.add("gh_auth_login", gh_auth_login);
  table.add("gh_create_repo", gh_create_repo, {"dir", "name", "private", "description"});
}

}  // namespace

// A `const` at namespace scope is private to its source file unless declared `extern` first, which
// the header does.
const Feature feature{.add_commands = register_commands};

}  // namespace orvanta::git
