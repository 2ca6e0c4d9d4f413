/*
 * Lists the unescaped delimiters, then fills a table from the last one back to the first, each row
 * derived from later rows. A query finds its opening in the list and reads the row after it. In
 * "{a{b}c}" the delimiters lie at 0, 2, 4 and 6; row 1 jumps over the inner group to row 3, so
 * closing(0) gives 6.
 */
#include "commands/library/import/bibtex_delimiters.h"

namespace orvanta::library {
namespace {

constexpr size_t kUnquoted = 0;
constexpr size_t kQuoted = 1;

std::vector<size_t> delimiter_positions(std::string_view text) {
  std::vector<size_t> positions;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\') {
      // Skips the escaped character, so in two backslashes before a brace the brace still counts.
      ++i;
    } else if (c == '{' || c == '}' || c == '(' || c == ')' || c == '"') {
      positions.push_back(i);
    }
  }
  return positions;
}

}  // namespace

BibtexDelimiters::BibtexDelimiters(std::string_view text) : text_(text), positions_(delimiter_positions(text)) {
  const auto never = static_cast<Index>(positions_.size());
  // Two more than there are delimiters, so that what comes after "never" is never too.
  ends_.assign(positions_.size() + 2, {never, {never, never}, {never, never}});
  for (Index index = never; index-- > 0;) ends_[index] = ends_from(index);
}

BibtexDelimiters::Ends BibtexDelimiters::ends_from(Index index) const {
  Ends ends = ends_[index + 1];
  switch (text_[positions_[index]]) {
    case '{':
      return ends_[ends.group + 1];
    case '}':
      ends.group = ends.braced[kUnquoted] = index;
      return ends;
    case '(':
      // The first ")" closes this inner pair, so the entry ends at the next one after it.
      ends.parenthesized[kUnquoted] = ends_[ends.parenthesized[kUnquoted] + 1].parenthesized[kUnquoted];
      return ends;
    case ')':
      ends.parenthesized[kUnquoted] = index;
      return ends;
    default:
      // A quote flips the state for whatever follows; group stays as it is.
      std::swap(ends.braced[kUnquoted], ends.braced[kQuoted]);
      std::swap(ends.parenthesized[kUnquoted], ends.parenthesized[kQuoted]);
      return ends;
  }
}

// The opening must be a listed delimiter, or the cursor runs past the end.
std::optional<size_t> BibtexDelimiters::closing(size_t opening) {
  while (positions_[last_asked_] < opening) ++last_asked_;
  const Ends& body = ends_[last_asked_ + 1];
  const Index end = (text_[opening] == '{' ? body.braced : body.parenthesized)[kUnquoted];
  if (end == positions_.size()) return std::nullopt;
  return positions_[end];
}

}  // namespace orvanta::library
