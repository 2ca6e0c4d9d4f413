/*
 * Finds the ends of TeX groups and splits text by them, honouring escapes and comments. A single
 * read walks the text to the closing mark. GroupReader, which serves many reads of one text, walks
 * too until its walks add up to several lengths of the text, and then builds an index that gives
 * the same answers by lookup, so deep nesting does not make the total cost quadratic.
 */
#include "commands/manuscript_checks/groups.h"

#include "base/text.h"

namespace orvanta::manuscript_checks {
namespace {

constexpr size_t kWalksBeforeIndexing = 4;

size_t line_end(std::string_view text, size_t position) { return std::min(text.find('\n', position), text.size()); }

TexGroup group_between(std::string_view text, size_t opening, size_t closing) {
  return {text.substr(opening + 1, closing - opening - 1), closing + 1};
}

}  // namespace

// In "[a{]}b]" the "]" between braces is hidden, so the group holds "a{]}b" and ends at 7. An
// escaped mark, as in "\}", is stepped over, and an unclosed group yields nothing.
std::optional<TexGroup> read_delimited_group(std::string_view text, size_t position, char open) {
  if (position >= text.size() || text[position] != open) return std::nullopt;
  const char close = open == '[' ? ']' : '}';
  size_t depth = 1;
  size_t hiding_braces = 0;
  for (size_t i = position + 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\') {
      ++i;
    } else if (c == '%') {
      i = line_end(text, i);
    } else if (c == '{' && open == '[') {
      ++hiding_braces;
    } else if (hiding_braces > 0) {
      hiding_braces -= c == '}';
    } else if (c == open) {
      ++depth;
    } else if (c == close && --depth == 0) {
      return group_between(text, position, i);
    }
  }
  return std::nullopt;
}

size_t skip_blanks_and_comments(std::string_view text, size_t position) {
  for (;; position = line_end(text, position)) {
    position = std::min(text.find_first_not_of("\t\n\f\r ", position), text.size());
    if (position == text.size() || text[position] != '%') return position;
  }
}

std::vector<std::string_view> parse_brace_group_list(std::string_view text) {
  GroupReader groups(text);
  std::vector<std::string_view> contents;
  for (auto group = groups.read_after(0); group; group = groups.read_after(group->end)) {
    contents.push_back(trim(group->inner));
  }
  return contents;
}

std::string without_comments(std::string_view text) {
  std::string kept;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '%') {
      // The line break and the next line's indent go with the comment, so a list broken by "%"
      // after "a," goes on directly with "b". An escaped "\%" stays, because the branch below
      // takes both characters.
      i = skip_blanks_and_comments(text, i);
    } else {
      const size_t length = text[i] == '\\' ? 2 : 1;
      kept += text.substr(i, length);
      i += length;
    }
  }
  return trimmed(kept);
}

std::vector<std::string> split_tex_list(std::string_view list) { return split_trimmed(without_comments(list), ","); }

std::optional<TexGroup> GroupReader::read(size_t position, char open) {
  if (position >= text_.size() || text_[position] != open) return std::nullopt;
  // A walk starts with at most 4 text lengths spent and adds at most 1, so walking costs no more
  // than 5 in all.
  if (walked_ <= kWalksBeforeIndexing * text_.size()) {
    const auto group = read_delimited_group(text_, position, open);
    walked_ += (group ? group->end : text_.size()) - position;
    return group;
  }
  if (closing_brace_.empty()) build_index();
  const size_t closing = (open == '[' ? closing_bracket_ : closing_brace_)[position + 1];
  if (closing == text_.size()) return std::nullopt;
  return group_between(text_, position, closing);
}

/// Works from the end: a position has the answer of the place where a walk would go on from it.
void GroupReader::build_index() {
  const auto never = static_cast<uint32_t>(text_.size());
  // The two slots beyond the text catch the step made by an escape at the very end or by an
  // unclosed brace.
  closing_brace_.assign(never + 2, never);
  closing_bracket_.assign(never + 2, never);
  uint32_t next_line_break = never;
  for (uint32_t i = never; i-- > 0;) {
    const char c = text_[i];
    uint32_t next = i + 1;
    if (c == '\n') next_line_break = i;
    if (c == '\\') next = i + 2;
    if (c == '%') next = next_line_break;
    // In "{a{b}c}" the brace at 2 closes at 4, so it goes on from 5 and takes the answer there, 6,
    // which is where the outer group ends.
    if (c == '{') next = closing_brace_[i + 1] + 1;
    closing_brace_[i] = c == '}' ? i : closing_brace_[next];
    // Must follow the brace entry above, for which "[" is an ordinary character.
    if (c == '[') next = closing_bracket_[i + 1] + 1;
    closing_bracket_[i] = c == ']' ? i : closing_bracket_[next];
  }
}

}  // namespace orvanta::manuscript_checks
