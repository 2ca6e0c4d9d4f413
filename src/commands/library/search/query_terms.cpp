/*
 * Turns free text into a short list of distinct terms, and those into an FTS5 expression.
 * Separators, the double quote among them, become spaces in the first step, which lets the second
 * put words in quotes without escaping them.
 */
#include "commands/library/search/query_terms.h"

#include <fmt/core.h>

#include <set>

#include "base/text.h"
#include "commands/library/store/words.h"

namespace orvanta::library {
namespace {

constexpr size_t kMaxQueryChars = 512;
constexpr size_t kMaxTerms = 16;
constexpr std::u32string_view kSeparators = U"!\"#&'()*+,/:;<=>@[]\\^`{}|~、。！，：？";

bool has_letter_or_digit(std::string_view text) { return std::ranges::any_of(to_chars(text), is_alphanumeric); }

std::string with_separators_as_spaces(std::string_view query) {
  std::string text;
  for (const char32_t c : to_chars(query)) {
    if (is_whitespace(c) || is_one_of(c, kSeparators)) {
      text += ' ';
    } else if (!is_control(c)) {
      append_char(text, c);
    }
  }
  return text;
}

}  // namespace

std::vector<std::string> query_terms(std::string_view query) {
  const std::string text = with_separators_as_spaces(first_chars(query, kMaxQueryChars));
  std::vector<std::string> terms;
  std::set<std::string> seen;
  for (const std::string_view piece : split_whitespace(text)) {
    // Case is ignored when comparing, but the first spelling is kept: "BERT bert" gives BERT.
    // Pieces without a letter or digit are dropped.
    if (has_letter_or_digit(piece) && seen.insert(to_lower(piece)).second) terms.emplace_back(piece);
    if (terms.size() == kMaxTerms) break;
  }
  return terms;
}

// Words cut from one term must all occur, while any one term is enough: a term cut into a and b,
// followed by the term c, gives ("a" "b") OR ("c"). The quotes keep a word such as NOT from being
// read as an operator. The result is empty if no word is left.
std::string match_expression(const std::vector<std::string>& terms) {
  std::vector<std::string> alternatives;
  for (const std::string& term : terms) {
    std::vector<std::string> quoted;
    for (const std::string& word : cut_words(term)) {
      if (has_letter_or_digit(word)) quoted.push_back(fmt::format("\"{}\"", word));
    }
    if (!quoted.empty()) alternatives.push_back(fmt::format("({})", join(quoted, " ")));
  }
  return join(alternatives, " OR ");
}

}  // namespace orvanta::library
