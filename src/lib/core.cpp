#include "lib/core.h"

#include "commands/fs/atomic_write.h"
#include "commands/fs/commands.h"
#include "commands/fs/project_watcher.h"
#include "commands/git/commands.h"
#include "commands/latex/commands.h"
#include "commands/latex/state.h"
#include "commands/library/commands.h"
#include "commands/library/store/database.h"
#include "commands/llm/commands.h"
#include "commands/llm/state.h"
#include "commands/mcp/commands.h"
#include "commands/mcp/state.h"
#include "commands/nerith/commands.h"
#include "commands/nerith/state.h"
#include "commands/nerith_mcp/commands.h"
#include "commands/nerith_mcp/state.h"
#include "commands/opencode/commands.h"
#include "commands/opencode/runtime/state.h"
#include "commands/paper_versions/commands.h"
#include "commands/templates/commands.h"
#include "commands/terminal/commands.h"
#include "commands/terminal/sessions.h"
#include "platform/child.h"
#include "platform/signals.h"
#include "shell/plugins/plugins.h"

namespace orvanta {
namespace {

/// Long enough for a save that is under way to finish and be answered.
constexpr Duration kExitGrace = 1s;

void register_plugins(App& app) {
  app.manage<plugins::PageListeners>();
  app.manage<plugins::Desktop>();
  app.manage(std::make_shared<plugins::Workspace>(
      plugins::Workspace{.write_file = fs::write_file_atomic, .project_folder = [&app](const Path& path) {
                           return fs::resolve_project_directory(app.state<fs::ProjectState>(), path);
                         }}));
}

void register_states(App& app) {
  app.manage<terminal::PtyState>();
  app.manage<latex::LaTeXCompilationState>();
  app.manage<llm::LlmStreamState>();
  app.manage<nerith::LiteratureState>();
  app.manage<mcp::PaperMcpState>();
  app.manage<opencode::OpenCodeRuntimeState>();
  app.manage<nerith_mcp::NerithMcpServerState>();
  app.manage<library::LibraryState>();
  app.manage<fs::WatcherState>();
  app.manage<fs::ProjectState>();
}

void register_commands(CommandTable& table) {
  fs::register_commands(table);
  llm::register_commands(table);
  library::register_commands(table);
  latex::register_commands(table);
  paper_versions::register_commands(table);
  nerith_mcp::register_commands(table);
  opencode::register_commands(table);
  templates::register_commands(table);
  terminal::register_commands(table);
  git::register_commands(table);
  nerith::register_commands(table);
  mcp::register_commands(table);
}

/// Nothing here is fatal: a feature that cannot start reports that itself when it is first used.
void setup_app(App& app) {
  if (const auto paths = if_possible(library::library_paths)) {
    app.asset_scope().allow_directory(paths->pdfs);
    app.asset_scope().allow_directory(paths->workspaces);
  }
  if_possible([&] { app.state<library::LibraryState>().open(); });
}

}  // namespace

Core::Core() {
  ignore_broken_pipes();
  register_plugins(app_);
  register_states(app_);
  register_commands(commands_);
  setup_app(app_);
}

void Core::shut_down() {
  const std::function<void()> steps[] = {
      [this] { terminal::pty_kill_all_sessions(app_.state<terminal::PtyState>()); },
      [this] { latex::kill_running_compile_tree(app_.state<latex::LaTeXCompilationState>()); },
      [this] { app_.state<nerith::LiteratureState>().closing.request_stop(); },
      [this] { app_.state<mcp::PaperMcpState>().shut_down(); },
      [this] { opencode::shut_down_agent(app_.state<opencode::OpenCodeRuntimeState>()); },
      [this] { app_.state<nerith_mcp::NerithMcpServerState>().shut_down(); },
      [this] { fs::stop_project_watcher(app_.state<fs::WatcherState>()); },
      [this] { app_.state<llm::LlmStreamState>().shut_down(); },
  };
  for (const auto& step : steps) run_at_thread_edge(step);
}

void Core::exit(int status) {
  shut_down();
  app_.wait_until_idle(kExitGrace);
  exit_leaving_no_children(status);
}

}  // namespace orvanta
