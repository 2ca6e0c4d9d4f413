// The {braced} and [bracketed] groups of LaTeX source, and the comments between them. Escaped characters and comments
// open and close nothing. Views point into the text that was given.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::manuscript_checks {

struct TexGroup {
  std::string_view inner;
  /// Just past the closing character.
  size_t end;
};

/// The group that `open` ("{" or "[") starts exactly at `position`. Inside brackets, braces hide brackets.
std::optional<TexGroup> read_delimited_group(std::string_view text, size_t position, char open);

/// The first position from `position` on that is neither white space nor part of a comment.
size_t skip_blanks_and_comments(std::string_view text, size_t position);

/// The trimmed contents of the brace groups that the text starts with.
std::vector<std::string_view> parse_brace_group_list(std::string_view text);

/// Removes comments the way TeX does, each with its line break and the next line's indentation, and trims.
std::string without_comments(std::string_view text);

/// The items of a comma-separated list of keys or files: without comments, trimmed, and none of them empty.
std::vector<std::string> split_tex_list(std::string_view list);

/// Reads many groups of one text in linear time. A group that never closes is walked to the end of the text, so once
/// the walks add up to several times its length, the reader indexes the text and stops walking.
class GroupReader {
 public:
  explicit GroupReader(std::string_view text) : text_(text) {}

  /// Like `read_delimited_group`.
  std::optional<TexGroup> read(size_t position, char open);
  /// The brace group that comes next after `position`, behind any blanks and comments.
  std::optional<TexGroup> read_after(size_t position) { return read(skip_blanks_and_comments(text_, position), '{'); }

 private:
  void build_index();

  std::string_view text_;
  size_t walked_ = 0;
  /// For each position, where a group that is open there closes; the text's length when it never does.
  std::vector<uint32_t> closing_brace_;
  std::vector<uint32_t> closing_bracket_;
};

}  // namespace orvanta::manuscript_checks
