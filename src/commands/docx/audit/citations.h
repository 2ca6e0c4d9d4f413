// The cross-check of numeric citations in the running text ("[3]", "[2, 5]", "[4-6]") against the numbers of the
// reference list. A number cited but missing from the list is an error; an entry never cited is a warning. The
// cited set takes only 1 to 300, and a range no wider than 20, so no text can make it large.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string_view>

#include "commands/docx/audit/audit_issue.h"

namespace orvanta::docx {

using NumberSet = std::set<int64_t>;

/// The number of one reference entry: "[12] ...", "3. ...", "4、...", "5 ...".
std::optional<int64_t> parse_reference_number(std::string_view text);

/// Adds the numbers that the bracketed citations of one paragraph name.
void collect_cited_numbers(std::string_view text, NumberSet& cited);

/// Nothing unless both sets hold numbers; `block_count` places the warning at the last block.
AuditIssues citation_consistency_issues(const NumberSet& cited, const NumberSet& references, size_t block_count);

}  // namespace orvanta::docx
