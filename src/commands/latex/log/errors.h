// Reads the errors out of a TeX log or an engine's console output. Any text is accepted.
#pragma once

#include "commands/latex/log/diagnostic.h"

namespace orvanta::latex {

struct LatexErrorReport {
  /// The first 30 distinct errors.
  std::vector<LatexDiagnostic> diagnostics;
  /// The first 8 of them, one a line; without any, the end of the log.
  std::string error_summary;
};

LatexErrorReport parse_latex_log_errors(std::string_view log);

}  // namespace orvanta::latex
