#include "core/core.h"

#include "commands/docx/commands.h"
#include "commands/figures/commands.h"
#include "commands/fs/atomic_write.h"
#include "commands/fs/commands.h"
#include "commands/fs/project.h"
#include "commands/git/commands.h"
#include "commands/latex/commands.h"
#include "commands/library/commands.h"
#include "commands/library/store/database.h"
#include "commands/literature/commands.h"
#include "commands/llm/commands.h"
#include "commands/mcp_client/commands.h"
#include "commands/media/commands.h"
#include "commands/office/commands.h"
#include "commands/opencode/commands.h"
#include "commands/packs/commands.h"
#include "commands/paper_versions/commands.h"
#include "commands/slides/commands.h"
#include "commands/templates/commands.h"
#include "commands/terminal/commands.h"
#include "commands/tool_server/commands.h"
#include "commands/translation/commands.h"
#include "commands/workspace/commands.h"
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

/// Every feature, once. States are made in this order and the shutdown steps run in it: terminals, the compile, the
/// office engine, the model streams, the searches, the paper-search server, the agent, the tool server and the
/// translators go before the file watcher.
constexpr const Feature* kFeatures[] = {
    &terminal::feature,    &latex::feature,     &office::feature,    &llm::feature,         &literature::feature,
    &mcp_client::feature,  &opencode::feature,  &workspace::feature, &tool_server::feature, &library::feature,
    &translation::feature, &figures::feature,   &media::feature,     &packs::feature,       &paper_versions::feature,
    &slides::feature,      &templates::feature, &docx::feature,      &git::feature,         &fs::feature,
};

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
  for (const Feature* feature : kFeatures) {
    if (feature->manage) feature->manage(app_);
    if (feature->add_commands) feature->add_commands(commands_);
  }
  setup_app(app_);
}

void Core::shut_down() {
  for (const Feature* feature : kFeatures) {
    if (feature->shut_down) run_at_thread_edge([&] { feature->shut_down(app_); });
  }
}

void Core::exit(int status) {
  shut_down();
  app_.wait_until_idle(kExitGrace);
  exit_leaving_no_children(status);
}

}  // namespace orvanta
