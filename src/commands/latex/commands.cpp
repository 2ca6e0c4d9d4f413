/*
 * Connects the LaTeX functions to the application shell. One hook creates the shared compilation
 * state, one fills the command table, and one ends a compile that is still running when the
 * application shuts down. The state has to be managed first, because latex_compile and the
 * shutdown hook both fetch it from the App.
 */
#include "commands/latex/commands.h"

#include "commands/latex/compile/pipeline.h"
#include "commands/latex/editor_files.h"
#include "commands/latex/install/distributions.h"
#include "commands/latex/install/tectonic.h"
#include "commands/latex/state.h"
#include "commands/latex/synctex.h"
#include "shell/command_table.h"

namespace orvanta::latex {

namespace {

// The names in braces follow the order of the handler's own parameters, after the App and project
// state: `mainFile` fills `main_file`. Reordering either side alone would mix up arguments.
void register_commands(CommandTable& table) {
  table.add("latex_detect_compilers", latex_detect_compilers);
  table.add("latex_compile", latex_compile,
            {"directory", "compiler", "mainFile", "args", "customPath", "fromProjectRoot"});
  table.add("latex_stop_compilation", latex_stop_compilation);

  table.add("latex_synctex_view", latex_synctex_view, {"texPath", "line", "col", "pdfPath"});
  table.add("latex_synctex_edit", latex_synctex_edit, {"pdfPath", "page", "x", "y"});
  table.add("latex_detect_main_file", latex_detect_main_file, {"directory", "configuredMainFile"});
  table.add("latex_clean_aux_files", latex_clean_aux_files, {"directory", "mainFile"});

  table.add("latex_get_distributions", latex_get_distributions);
  table.add("latex_install", latex_install, {"distributionId"});
  table.add("latex_install_tectonic", install_tectonic_binary);
  table.add("latex_install_synctex", latex_install_synctex);
  table.add("latex_open_download_page", latex_open_download_page, {"url"});
}

}  // namespace

const Feature feature{.manage = [](App& app) { app.manage<LaTeXCompilationState>(); },
                      .add_commands = register_commands,
                      .shut_down = [](App& app) { kill_running_compile_tree(app.state<LaTeXCompilationState>()); }};

}  // namespace orvanta::latex
