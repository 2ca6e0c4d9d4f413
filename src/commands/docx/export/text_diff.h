// The word-level difference between an old and a new text, as the in-place save and polish use it: a list of
// tokens, each kept, inserted or deleted, whose kept and deleted texts spell the old text and whose kept and
// inserted texts spell the new one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvanta::docx {

enum class DiffOp { equal, insert, remove };

struct DiffToken {
  DiffOp op;
  std::string text;
};

/// Words (letters and digits, joined by an apostrophe, hyphen or underscore, or a point between digits), runs of
/// white space, and every other character, each CJK character included, as a token of its own.
std::vector<std::string> tokenize_text(std::string_view text);

/// The longest common subsequence of the tokens between the common prefix and suffix; when the middle parts would
/// need more than 40000 pairs, the middle is one deletion and one insertion.
std::vector<DiffToken> diff_text_tokens(std::string_view old_text, std::string_view new_text);

}  // namespace orvanta::docx
