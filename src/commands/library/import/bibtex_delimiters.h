// Finds where a BibTeX entry closes. Searching forwards from each "@" would take quadratic time on a text of entries
// that never do, so the answer for every starting point is worked out in one backward pass.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace orvanta::library {

class BibtexDelimiters {
 public:
  explicit BibtexDelimiters(std::string_view text);

  /// The position of what closes the entry whose "{" or "(" is at `opening`. Openings are asked about in order.
  std::optional<size_t> closing(size_t opening);

 private:
  /// Numbers the delimiters that no backslash escapes; their count stands for "never".
  using Index = uint32_t;

  /// Where a reader that starts at some delimiter, outside any inner braces, meets the end of...
  struct Ends {
    Index group;                         ///< a brace group, in which quotes mean nothing;
    std::array<Index, 2> braced;         ///< an entry in braces, starting outside or inside quotes;
    std::array<Index, 2> parenthesized;  ///< an entry in parentheses, likewise.
  };

  Ends ends_from(Index index) const;

  std::string_view text_;
  std::vector<size_t> positions_;
  std::vector<Ends> ends_;
  Index last_asked_ = 0;
};

}  // namespace orvanta::library
