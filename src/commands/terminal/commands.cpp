/*
 * Ties the terminal functions to the application: their state is set up first, the page's commands
 * are registered by name, and shutting down kills the sessions that are left.
 */
#include "commands/terminal/commands.h"

#include "commands/terminal/sessions.h"
#include "shell/command_table.h"

namespace orvanta::terminal {

namespace {

void register_commands(CommandTable& table) {
  // The names follow the function's parameters after `app` and `state`.
  table.add("spawn_pty", spawn_pty, {"cwd", "cols", "rows", "shell"});
  table.add("write_pty", write_pty, {"id", "data"});
  table.add("resize_pty", resize_pty, {"id", "cols", "rows"});
  table.add("kill_pty", kill_pty, {"id"});
}

}  // namespace

const Feature feature{.manage = [](App& app) { app.manage<PtyState>(); },
                      .add_commands = register_commands,
                      .shut_down = [](App& app) { pty_kill_all_sessions(app.state<PtyState>()); }};

}  // namespace orvanta::terminal
