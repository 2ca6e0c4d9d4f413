// One finding in a TeX log, and what the readers of errors and of warnings have in common.
#pragma once

#include "base/record.h"

namespace orvanta::latex {

struct LatexDiagnostic {
  std::optional<std::string> file;
  std::optional<uint32_t> line;
  std::string message;
  /// "error" or "warning".
  std::string severity;

  bool operator==(const LatexDiagnostic&) const = default;
};
ORVANTA_RECORD(LatexDiagnostic, snake_case, file, line, message, severity)

/// A file name as a log prints it, without the tags, quotes and "./" around it.
std::optional<std::string> normalize_log_path(std::string_view text);

/// Updates `current` to the last source, class or package that the line opens. Closing one is not tracked.
void follow_current_file(std::string_view line, std::optional<std::string>& current);

std::vector<std::string_view> trimmed_lines(std::string_view log);

/// The number that the text starts with.
std::optional<uint32_t> leading_number(std::string_view text);

}  // namespace orvanta::latex
