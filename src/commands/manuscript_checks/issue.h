// One finding of the manuscript checks.
#pragma once

#include "base/record.h"

namespace orvanta::manuscript_checks {

enum class Severity { blocking, warning };
ORVANTA_ENUM(Severity, blocking, warning)

struct IntegrityIssue {
  Severity severity;
  std::string code;
  std::string message;
  /// Relative to the workspace.
  std::optional<std::string> file;
  std::optional<uint64_t> line;
};
ORVANTA_RECORD(IntegrityIssue, snake_case, severity, code, message, (file, omit_empty), (line, omit_empty))

}  // namespace orvanta::manuscript_checks
