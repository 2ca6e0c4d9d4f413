// A paper's full text in the one shape that all conversions give: a paragraph a line, headings marked with "## ", and
// no bibliography. The conversions take any input, never fail, and run in linear time. Limits count characters.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::literature {

inline constexpr std::string_view kHeadingMark = "## ";
inline constexpr size_t kMaxHeadings = 24;

struct PlainFulltext {
  std::vector<std::string> headings;
  std::string text;
  /// A limit cut something off.
  bool truncated = false;
  /// For each line the id of the element it stands in. Empty for a source without anchors.
  std::vector<std::optional<std::string>> line_anchors;
};

/// From a page of arXiv's HTML view or its mirror. Formulas appear as their LaTeX source, table cells end with " |".
PlainFulltext html_fulltext_to_text(std::string_view page, size_t max_chars);

/// From the JATS XML that Europe PMC serves.
PlainFulltext jats_xml_to_text(std::string_view xml, size_t max_chars);

/// Cuts a full text down to a budget (0 for none): its head, then the lines that best answer the query or look like
/// results, each with its heading, in the order of the paper.
PlainFulltext select_fulltext_sections(PlainFulltext fulltext, std::string_view query, size_t max_chars);

}  // namespace orvanta::literature
