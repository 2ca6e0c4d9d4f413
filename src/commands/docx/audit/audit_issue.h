// One finding of the formatting audit, as the front end lists it: what was found, how grave it is, where it points
// and whether one-click formatting can repair that kind of finding. The checks build these; the audit turns them into
// JSON once, at the end.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"

namespace orvanta::docx {

struct AuditIssue {
  std::string id;
  /// "error" (must fix), "warn" (should fix) or "pass" (a check that passed).
  std::string_view severity;
  std::string_view category;
  std::string title;
  std::string detail;
  /// The top-level block the finding points at; 0 for a finding about the whole document.
  size_t block_index = 0;
  std::string snippet;
  bool fixable = false;
};

using AuditIssues = std::vector<AuditIssue>;

/// The object of eight keys, written in ascending key order.
Json audit_issue_json(const AuditIssue& issue);

}  // namespace orvanta::docx
