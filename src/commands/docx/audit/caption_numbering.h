// The numbering of figure and table captions. A caption's label names its series: plain numbering ("图3",
// "Table 4") is one series per kind, chapter numbering ("图 2-3", "表 1.2") one series per chapter prefix. Within a
// series a number met twice is an error and a number skipped between the lowest and the highest is a warning.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/docx/audit/audit_issue.h"

namespace orvanta::docx {

enum class CaptionKind { figure, table };

struct CaptionNumber {
  /// The kind's character and any chapter prefix with its separator: "图", "图2-", "表1.".
  std::string label;
  int64_t number = 0;
};

struct CaptionEntry {
  std::string label;
  size_t block_index = 0;
  int64_t number = 0;
};

/// The label and number of a caption of that kind; English captions get the Chinese kind character too.
std::optional<CaptionNumber> parse_caption_number(std::string_view text, CaptionKind kind);

/// Duplicates and gaps of one kind's captions, given in document order; `kind_label` ("图题", "表题") names the
/// series in ids and messages.
AuditIssues check_caption_numbering(const std::vector<CaptionEntry>& entries, std::string_view kind_label);

}  // namespace orvanta::docx
