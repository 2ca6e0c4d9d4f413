// Finds the surname in a name as sources write it: "Smith, John", "SMITH J.A.", "LI Wei" or "John A. Smith".
#include <span>

#include "base/text.h"
#include "commands/paper/references.h"

namespace orvanta::paper {
namespace {

using Words = std::span<const std::string_view>;

// Counts characters, not bytes: `next_char` moves `position` past a whole character.
size_t count_chars(std::string_view text, bool (*matches)(char32_t)) {
  size_t count = 0;
  for (size_t position = 0; position < text.size();) count += matches(next_char(text, position));
  return count;
}

bool has_lowercase(std::string_view word) { return count_chars(word, is_lowercase) > 0; }

// The pieces are views into the text behind `words`, which must outlive them. "J.-P." gives "J"
// and "-P".
std::vector<std::string_view> dotted_pieces(Words words) {
  std::vector<std::string_view> pieces;
  for (std::string_view word : words) {
    for (std::string_view piece : split(word, ".")) {
      if (!piece.empty()) pieces.push_back(piece);
    }
  }
  return pieces;
}

// Skips leading signs, so "-P" gives "P". The result spans all bytes of the letter and is empty
// when the piece has no letter.
std::string_view first_letter(std::string_view piece) {
  for (size_t position = 0; position < piece.size();) {
    const size_t start = position;
    if (is_alphabetic(next_char(piece, position))) return piece.substr(start, position - start);
  }
  return {};
}

std::string with_initials(std::string_view surname, Words given_names) {
  std::string name(surname);
  for (std::string_view piece : dotted_pieces(given_names)) {
    if (const std::string_view letter = first_letter(piece); !letter.empty()) name.append(" ").append(letter);
  }
  return to_upper(name);
}

/// "LI" is one; "J.-P." is not, because its letters stand alone between full stops.
bool is_capitalised_surname(std::string_view word) {
  const auto is_word = [](std::string_view piece) { return count_chars(piece, is_alphabetic) >= 2; };
  return !has_lowercase(word) && std::ranges::any_of(split(word, "."), is_word);
}

bool is_initials(std::string_view word) {
  // Full stops do not count, so "J.A." has two letters; more than three capitals are taken for a
  // word.
  const std::string letters = replace_all(word, ".", "");
  const size_t length = char_count(letters);
  return length >= 1 && length <= 3 && count_chars(letters, is_uppercase) == length;
}

}  // namespace

std::optional<std::string> format_gbt_author(std::string_view name) {
  name = trim(name);
  if (name.empty()) return std::nullopt;
  if (contains_cjk(name)) return std::string(name);
  // A comma settles which part is the surname: "Smith, John A." becomes "SMITH J A".
  if (const auto parts = split_once(name, ","))
    return with_initials(trim(parts->first), split_whitespace(parts->second));

  const std::vector<std::string_view> words = split_whitespace(name);
  // `subspan(1)` needs at least one word, so blank names must have left before this.
  const Words later = Words(words).subspan(1);
  if (!later.empty() && is_capitalised_surname(words.front())) {
    if (std::ranges::all_of(later, is_initials)) {
      // The initials are joined as they stand, since `with_initials` would cut "JA" down to "J".
      // "SMITH J.A." becomes "SMITH J A".
      return to_upper(fmt::format("{} {}", trim_end(words.front(), "."), join(dotted_pieces(later), " ")));
    }
    // Lower case after a capitalised first word marks a given name: "LI Wei" becomes "LI W". A
    // name wholly in capitals, such as "JOHN SMITH", tells nothing and falls through to "SMITH J".
    if (std::ranges::any_of(later, has_lowercase)) return with_initials(words.front(), later);
  }
  return with_initials(words.back(), Words(words).first(words.size() - 1));
}

}  // namespace orvanta::paper
