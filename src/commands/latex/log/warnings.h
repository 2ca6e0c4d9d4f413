// Counts the warnings in a TeX log that matter for a manuscript, lists the most useful ones, and reads the page count.
#pragma once

#include "commands/latex/log/diagnostic.h"

namespace orvanta::latex {

/// Its JSON form holds the counters only.
struct LatexLogSummary {
  /// At most 40, all distinct.
  std::vector<LatexDiagnostic> warnings;
  std::optional<uint32_t> page_count;
  uint64_t total = 0;
  uint64_t overfull_hbox = 0;
  uint64_t overfull_vbox = 0;
  uint64_t underfull = 0;
  uint64_t undefined_refs = 0;
  uint64_t undefined_citations = 0;
  uint64_t multiply_defined_labels = 0;
  uint64_t float_warnings = 0;
  uint64_t missing_characters = 0;
};
ORVANTA_RECORD(LatexLogSummary, snake_case, total, overfull_hbox, overfull_vbox, underfull, undefined_refs,
               undefined_citations, multiply_defined_labels, float_warnings, missing_characters)

LatexLogSummary summarize_latex_log_warnings(std::string_view log);

}  // namespace orvanta::latex
