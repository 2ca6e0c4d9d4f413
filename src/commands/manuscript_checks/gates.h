// The check before a manuscript goes out: labels and references, citations against the bibliography, figure files,
// placeholders, the last compile's log and the claim ledger. It only reads. Every caller writes the same report.
#pragma once

#include "commands/manuscript_checks/sources.h"

namespace orvanta::manuscript_checks {

inline constexpr std::string_view kClaimLedgerFile = ".nerith/state/claim_ledger.json";

struct IntegrityReport {
  /// There is a main file and no blocking issue.
  bool passed = false;
  uint64_t blocking_count = 0;
  uint64_t warning_count = 0;
  uint64_t bib_entry_count = 0;
  uint64_t cited_key_count = 0;
  uint64_t verified_citation_count = 0;
  std::vector<std::string> missing_citations;
  std::vector<std::string> unused_citations;
  std::vector<std::string> missing_figures;
  uint64_t placeholder_count = 0;
  std::vector<std::string> placeholders;
  bool has_brief = false;
  bool has_plan = false;
  bool has_main_tex = false;
  bool has_compiled_pdf = false;
  std::vector<IntegrityIssue> issues;
};
ORVANTA_RECORD(IntegrityReport, snake_case, passed, blocking_count, warning_count, bib_entry_count, cited_key_count,
               verified_citation_count, missing_citations, unused_citations, missing_figures, placeholder_count,
               placeholders, has_brief, has_plan, has_main_tex, has_compiled_pdf, issues)

/// Fails only when the sources cannot be collected.
IntegrityReport run_integrity_gates(const Path& workspace, const std::optional<std::string>& preferred_main_file = {});

/// For a caller that has the sources and the text of their bibliography files already.
IntegrityReport evaluate_integrity_gates(const ManuscriptSources& sources, std::string_view bibliography);

}  // namespace orvanta::manuscript_checks
