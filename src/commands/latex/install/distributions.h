// For a machine without TeX: the distributions to choose from, and the installers of those that need no questions.
#pragma once

#include "base/record.h"
#include "commands/latex/state.h"
#include "shell/app.h"

namespace orvanta::latex {

struct LaTeXDistribution {
  std::string_view name;
  std::string_view id;
  std::string_view description;
  std::optional<std::string_view> install_command;
  std::optional<std::string_view> download_url;
};
ORVANTA_RECORD(LaTeXDistribution, snake_case, name, id, description, install_command, download_url)

struct LaTeXInstallResult {
  bool success = false;
  std::string message;
  /// The install worked, but no engine is found yet.
  bool needs_restart = false;
};
ORVANTA_RECORD(LaTeXInstallResult, snake_case, success, message, needs_restart)

std::vector<LaTeXDistribution> latex_get_distributions();

/// An install that did not work is a result; only an installer that cannot start or finish is an error.
LaTeXInstallResult latex_install(App& app, LaTeXCompilationState& state, const std::string& distribution_id);

/// Adds synctex to a TeX Live or TinyTeX installation; false when there is none.
bool latex_install_synctex(LaTeXCompilationState& state);

/// Opens a page of one of the release hosts in the browser.
void latex_open_download_page(const std::string& url);

}  // namespace orvanta::latex
