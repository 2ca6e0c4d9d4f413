/*
 * Gathers the numbers cited in square brackets, reads the number of a reference entry, and
 * compares the two sets. The caller feeds in paragraphs one at a time and asks for the comparison
 * once both sets are complete. Bracketed text that does not look like a citation is ignored
 * without a finding.
 */
#include "commands/docx/audit/citations.h"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "base/text.h"

namespace orvanta::docx {
namespace {

// Larger numbers are not taken as citations, so "[2021]" adds nothing.
constexpr int64_t kHighestCited = 300;
// The greatest distance between both ends: "[1-21]" is expanded, "[1-22]" is dropped whole.
constexpr int64_t kWidestRange = 20;

/// Digits, spaces, commas and dashes, half and full width: anything else means the brackets hold no citation.
bool is_citation_group(std::string_view group) {
  if (group.empty()) return false;
  for (size_t position = 0; position < group.size();) {
    const char32_t c = next_char(group, position);
    if (!is_ascii_digit(c) && c != ' ' && c != ',' && c != '-' && c != U'\uFF0C' && c != U'\u2013') return false;
  }
  return true;
}

std::optional<int64_t> read_integer(std::string_view text) { return parse_number<int64_t>(trim(text)); }

// Adds one number or a whole range: "3-5" inserts 3, 4 and 5. A piece that is unreadable, reversed
// or out of bounds adds nothing.
void add_piece(std::string_view piece, NumberSet& cited) {
  std::optional<std::pair<std::string_view, std::string_view>> range = split_once(piece, "-");
  if (!range) range = split_once(piece, "–");
  if (!range) {
    const auto n = read_integer(piece);
    if (n && *n >= 1 && *n <= kHighestCited) cited.insert(*n);
    return;
  }
  const auto start = read_integer(range->first);
  const auto end = read_integer(range->second);
  // The bounds are tested before the subtraction, so both ends lie between 1 and 300 there and the
  // difference cannot overflow.
  if (!start || !end || *start < 1 || *start > kHighestCited || *end > kHighestCited || *start > *end ||
      *end - *start > kWidestRange) {
    return;
  }
  for (int64_t n = *start; n <= *end; ++n) cited.insert(n);
}

std::string bracketed_list(const std::vector<int64_t>& numbers) {
  std::vector<std::string> shown;
  // Shows at most six numbers, which keeps the title short when many are affected.
  for (size_t i = 0; i < numbers.size() && i < 6; ++i) shown.push_back(fmt::format("[{}]", numbers[i]));
  return join(shown, ", ");
}

std::vector<int64_t> difference(const NumberSet& from, const NumberSet& without) {
  std::vector<int64_t> left;
  // Needs both sets to iterate in ascending order; the result is ascending too.
  std::ranges::set_difference(from, without, std::back_inserter(left));
  return left;
}

}  // namespace

// Accepts "[12] …", "12. …", "12、…" and "12 …". A leading number followed by something else, as in
// "2021年", is not an entry number.
std::optional<int64_t> parse_reference_number(std::string_view text) {
  const std::string_view t = trim(text);
  if (t.starts_with('[')) {
    const size_t close = t.find(']');
    if (close == t.npos) return std::nullopt;
    return read_integer(t.substr(1, close - 1));
  }
  const size_t run = std::ranges::find_if_not(t, [](char c) { return is_ascii_digit(c); }) - t.begin();
  const std::string_view after = t.substr(run);
  if (run == 0 || !(after.starts_with('.') || after.starts_with("、") || after.starts_with(' '))) return std::nullopt;
  return parse_number<int64_t>(t.substr(0, run));
}

void collect_cited_numbers(std::string_view text, NumberSet& cited) {
  for (size_t open = text.find('['); open != text.npos; open = text.find('[', open)) {
    const size_t close = text.find(']', open + 1);
    if (close == text.npos) return;
    const std::string_view group = text.substr(open + 1, close - open - 1);
    // Moves on before the group is judged, so a rejected group cannot be found again and stall the
    // loop.
    open = close + 1;
    if (!is_citation_group(group)) continue;
    // Full-width commas become plain ones first, so one split handles "1，3-5" and "1,3-5" alike.
    const std::string commas = replace_all(group, "，", ",");
    for (const std::string_view piece : split(commas, ",")) add_piece(trim(piece), cited);
  }
}

AuditIssues citation_consistency_issues(const NumberSet& cited, const NumberSet& references, size_t block_count) {
  AuditIssues issues;
  // With one side empty there is nothing to compare; otherwise a document without marked
  // references would have all its citations reported as missing.
  if (cited.empty() || references.empty()) return issues;
  if (const auto missing = difference(cited, references); !missing.empty()) {
    issues.push_back({.id = "cite-missing-ref",
                      .severity = "error",
                      .category = "引文一致性",
                      .title = "正文引用编号在参考文献中缺失：" + bracketed_list(missing),
                      .detail = "正文出现了上述引文编号，但文末标记为「参考文献」的条目中未找到对应序号。"});
  }
  if (const auto uncited = difference(references, cited); !uncited.empty()) {
    issues.push_back({.id = "ref-uncited",
                      .severity = "warn",
                      .category = "引文一致性",
                      .title = "存在未被正文引用的参考文献：" + bracketed_list(uncited),
                      .detail = "期刊投稿通常要求参考文献列表与正文引用一一对应。",
                      .block_index = block_count == 0 ? 0 : block_count - 1});
  }
  return issues;
}

}  // namespace orvanta::docx
