/*
 * Reads the series label and number out of a caption's text, then looks for repeated and skipped
 * numbers within each series. The two entry points are joined by the caller, which stores each
 * parsed number as a CaptionEntry and later passes in one kind's entries together. Entries are
 * grouped by label, so chapters are compared only with themselves.
 */
#include "commands/docx/audit/caption_numbering.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>
#include <span>

#include "base/text.h"

namespace orvanta::docx {
namespace {

struct CaptionWord {
  std::string_view word;
  /// Matched against the text with its ASCII letters lower-cased.
  bool latin;
};

/// Tried in order; the appendix words share the series of the plain ones.
constexpr CaptionWord kFigureWords[] = {
    {"附图", false}, {"图", false}, {"figure", true}, {"fig.", true}, {"fig", true}};
constexpr CaptionWord kTableWords[] = {{"附表", false}, {"表", false}, {"table", true}};

// Returns what follows the caption word, taken from the original text. This works because
// lower-casing ASCII letters leaves byte positions unchanged.
std::optional<std::string_view> after_caption_word(std::string_view text, CaptionKind kind) {
  const std::string lower = ascii_lower(text);
  const auto words = kind == CaptionKind::figure ? std::span<const CaptionWord>(kFigureWords)
                                                 : std::span<const CaptionWord>(kTableWords);
  // Longer words have to come before their own beginnings. If "fig" were tried first, "Fig. 3"
  // would leave ". 3", whose leading token holds no digit, and the caption would be lost.
  for (const CaptionWord& word : words) {
    if ((word.latin ? std::string_view(lower) : text).starts_with(word.word)) return text.substr(word.word.size());
  }
  return std::nullopt;
}

bool is_number_char(char c) { return is_ascii_digit(c) || c == '-' || c == '.'; }

std::string display(std::string_view label, int64_t number) { return fmt::format("{}{}", label, number); }

/// The first four numbers missing between the smallest and the largest, found from the gaps between neighbours so
/// that a series of 1 and 999999999999 costs no more than one of 1 and 7.
std::vector<int64_t> first_missing_numbers(const std::set<int64_t>& numbers) {
  std::vector<int64_t> missing;
  for (auto it = numbers.begin(); it != numbers.end() && std::next(it) != numbers.end() && missing.size() < 4; ++it) {
    // For 1, 2, 5, 9 this yields 3, 4, 6, 7 and stops before 8.
    for (int64_t n = *it + 1; n < *std::next(it) && missing.size() < 4; ++n) missing.push_back(n);
  }
  return missing;
}

struct CaptionGroup {
  std::string label;
  // Borrowed pointers into the caller's vector, which must stay unchanged while the groups are in
  // use.
  std::vector<const CaptionEntry*> entries;
};

// Groups appear in the order their labels are first met, and entries keep document order within a
// group.
std::vector<CaptionGroup> group_by_label(const std::vector<CaptionEntry>& entries) {
  std::vector<CaptionGroup> groups;
  for (const CaptionEntry& entry : entries) {
    auto group = std::ranges::find(groups, entry.label, &CaptionGroup::label);
    if (group == groups.end()) group = groups.insert(groups.end(), CaptionGroup{entry.label, {}});
    group->entries.push_back(&entry);
  }
  return groups;
}

// For 图1, 图2, 图2, 图5 the second 图2 gives an error at its own block, and one warning lists 图3 and
// 图4. Duplicates do not disturb the gap search, since it runs on the set. A series that starts at
// 3 has no gap before it.
void check_group(const CaptionGroup& group, std::string_view kind_label, AuditIssues& issues) {
  std::set<int64_t> seen;
  for (const CaptionEntry* entry : group.entries) {
    if (seen.insert(entry->number).second) continue;
    const std::string shown = display(entry->label, entry->number);
    issues.push_back({.id = fmt::format("dup-{}-{}-{}", kind_label, shown, entry->block_index),
                      .severity = "error",
                      .category = "图表编号",
                      .title = fmt::format("{}编号重复：{}", kind_label, shown),
                      .detail = fmt::format("检测到重复的{}编号「{}」，投稿前请核对顺延编号。", kind_label, shown),
                      .block_index = entry->block_index,
                      .snippet = shown});
  }
  if (seen.size() < 2) return;
  const std::vector<int64_t> missing = first_missing_numbers(seen);
  if (missing.empty()) return;
  std::vector<std::string> shown;
  for (const int64_t n : missing) shown.push_back(display(group.label, n));
  const std::string list = join(shown, ", ");
  issues.push_back({.id = fmt::format("gap-{}-{}-{}", kind_label, group.label, missing.front()),
                    .severity = "warn",
                    .category = "图表编号",
                    .title = fmt::format("{}编号存在跳号：{}", kind_label, list),
                    .detail = fmt::format("该组{}从 {}{} 到 {}{} 中间缺少 {}。", kind_label, group.label, *seen.begin(),
                                          group.label, *seen.rbegin(), list),
                    .block_index = group.entries.front()->block_index,
                    .snippet = list});
}

}  // namespace

// "图 2-3 结果" gives the token "2-3", which splits at the last separator into label "图2-" and number
// 3; "Table 4" gives "表" and 4.
std::optional<CaptionNumber> parse_caption_number(std::string_view text, CaptionKind kind) {
  const auto rest = after_caption_word(trim(text), kind);
  if (!rest) return std::nullopt;
  const std::string_view digits = trim_start(*rest);
  const std::string_view token = digits.substr(0, std::ranges::find_if_not(digits, is_number_char) - digits.begin());
  // A token made of separators alone is no number.
  if (std::ranges::none_of(token, [](char c) { return is_ascii_digit(c); })) return std::nullopt;
  // Drops punctuation that closes the number, so "图3." is read as 3 and not as a chapter prefix
  // with nothing after it.
  const std::string_view core = trim_end(token, "-.");
  const std::string kind_char = kind == CaptionKind::figure ? "图" : "表";
  const size_t split = core.find_last_of("-.");
  if (split == core.npos) {
    const auto number = parse_number<int64_t>(core);
    return number ? std::optional(CaptionNumber{kind_char, *number}) : std::nullopt;
  }
  const auto number = parse_number<int64_t>(core.substr(split + 1));
  if (!number) return std::nullopt;
  return CaptionNumber{kind_char + std::string(core.substr(0, split + 1)), *number};
}

AuditIssues check_caption_numbering(const std::vector<CaptionEntry>& entries, std::string_view kind_label) {
  AuditIssues issues;
  for (const CaptionGroup& group : group_by_label(entries)) check_group(group, kind_label, issues);
  return issues;
}

}  // namespace orvanta::docx
