// UTF-8 text, free of the locale. Names say their unit (`first_chars`, `first_bytes`) and their reach (`ascii_lower`,
// `to_lower`); white space is Unicode's. Functions that return views point into their argument.
#pragma once

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvanta {

inline constexpr char32_t kReplacementChar = 0xFFFD;

// Characters

constexpr bool is_ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }
constexpr bool is_ascii_lower(char32_t c) { return c >= 'a' && c <= 'z'; }
constexpr bool is_ascii_upper(char32_t c) { return c >= 'A' && c <= 'Z'; }
constexpr bool is_ascii_alpha(char32_t c) { return is_ascii_lower(c) || is_ascii_upper(c); }
constexpr bool is_ascii_alnum(char32_t c) { return is_ascii_alpha(c) || is_ascii_digit(c); }
constexpr bool is_ascii_space(char32_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
constexpr bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }
constexpr char ascii_lower(char c) { return is_ascii_upper(c) ? static_cast<char>(c + 32) : c; }
constexpr char ascii_upper(char c) { return is_ascii_lower(c) ? static_cast<char>(c - 32) : c; }
bool is_whitespace(char32_t c);
bool is_alphabetic(char32_t c);
bool is_alphanumeric(char32_t c);
bool is_lowercase(char32_t c);
bool is_uppercase(char32_t c);
bool is_han(char32_t c);

// Encodings

/// Decodes the character at `position` and steps over it; an ill-formed sequence reads as U+FFFD.
char32_t next_char(std::string_view text, size_t& position);
void append_char(std::string& text, char32_t c);
std::u32string to_chars(std::string_view text);
std::string from_chars(std::u32string_view chars);
bool is_valid_utf8(std::string_view bytes);
/// Where the first ill-formed sequence begins, nothing when there is none.
std::optional<size_t> first_invalid_utf8(std::string_view bytes);
/// Replaces every ill-formed sequence by U+FFFD.
std::string to_valid_utf8(std::string_view bytes);
/// Converts from a named encoding ("GB18030", "UTF-16LE"), replacing what does not decode.
std::string decode_text(std::string_view bytes, const char* encoding);
/// The same, but nothing when a byte does not decode or the encoding is unknown.
std::optional<std::string> decode_text_strictly(std::string_view bytes, const char* encoding);

// Lengths. The byte forms never cut a character in two.

size_t char_count(std::string_view text);
std::string_view first_chars(std::string_view text, size_t count);
std::string_view last_chars(std::string_view text, size_t count);
std::string_view first_bytes(std::string_view text, size_t limit);
std::string_view last_bytes(std::string_view text, size_t limit);

// White space

std::string_view trim(std::string_view text);
std::string_view trim_start(std::string_view text);
std::string_view trim_end(std::string_view text);
/// These three drop any of the given ASCII characters instead.
std::string_view trim(std::string_view text, std::string_view set);
std::string_view trim_start(std::string_view text, std::string_view set);
std::string_view trim_end(std::string_view text, std::string_view set);
inline std::string trimmed(std::string_view text) { return std::string(trim(text)); }
inline bool is_blank(std::string_view text) { return trim_start(text).empty(); }
/// The trimmed text, or nothing when it is absent or blank.
std::optional<std::string> non_blank(std::optional<std::string_view> text);
/// Trims, and turns every inner run of white space into one space.
std::string collapse_whitespace(std::string_view text);

// Letter case

std::string ascii_lower(std::string_view text);
std::string ascii_upper(std::string_view text);
std::string to_lower(std::string_view text);
std::string to_upper(std::string_view text);
bool equals_ignore_ascii_case(std::string_view a, std::string_view b);

// Searching, cutting and joining

inline bool contains(std::string_view text, std::string_view part) { return text.find(part) != text.npos; }
inline bool contains(std::string_view text, char c) { return text.find(c) != text.npos; }
template <class Range = std::initializer_list<std::string_view>>
bool contains_any(std::string_view text, const Range& parts) {
  return std::ranges::any_of(parts, [text](std::string_view part) { return contains(text, part); });
}
template <class Range = std::initializer_list<std::string_view>>
bool starts_with_any(std::string_view text, const Range& prefixes) {
  return std::ranges::any_of(prefixes, [&](std::string_view prefix) { return text.starts_with(prefix); });
}
template <class Range, class Value>
bool is_one_of(const Value& value, const Range& choices) {
  return std::find(std::begin(choices), std::end(choices), value) != std::end(choices);
}
/// The value of `key` in a small table of pairs.
template <class Value, size_t Size>
std::optional<Value> look_up(const std::pair<std::string_view, Value> (&table)[Size], std::string_view key) {
  const auto row = std::ranges::find(table, key, &std::pair<std::string_view, Value>::first);
  return row == std::end(table) ? std::nullopt : std::optional(row->second);
}
template <class T>
void keep_first(std::vector<T>& items, size_t count) {
  if (items.size() > count) items.erase(items.begin() + static_cast<std::ptrdiff_t>(count), items.end());
}
std::optional<std::string_view> strip_prefix(std::string_view text, std::string_view prefix);
std::optional<std::string_view> strip_suffix(std::string_view text, std::string_view suffix);
/// These two drop every repetition.
std::string_view without_leading(std::string_view text, std::string_view prefix);
std::string_view without_trailing(std::string_view text, std::string_view suffix);
std::string replace_all(std::string_view text, std::string_view from, std::string_view to);
/// Keeps empty pieces, so there is always one more piece than separators.
std::vector<std::string_view> split(std::string_view text, std::string_view separator);
/// The same at each of the given ASCII characters.
std::vector<std::string_view> split_at_any(std::string_view text, std::string_view set);
/// The pieces that are not blank, trimmed.
std::vector<std::string> split_trimmed(std::string_view text, std::string_view separator);
std::optional<std::pair<std::string_view, std::string_view>> split_once(std::string_view text,
                                                                        std::string_view separator);
std::vector<std::string_view> split_whitespace(std::string_view text);
/// Lines without their "\n" or "\r\n"; a final line break opens no further line.
std::vector<std::string_view> split_lines(std::string_view text);

template <class Range>
std::string join(const Range& parts, std::string_view separator) {
  std::string joined;
  std::string_view gap;
  for (const auto& part : parts) {
    joined.append(gap).append(part);
    gap = separator;
  }
  return joined;
}

/// The whole text as a number of type `T`, or nothing; a leading "+" is allowed, white space is not.
template <class T>
std::optional<T> parse_number(std::string_view text) {
  if (text.starts_with('+') && !text.starts_with("+-")) text.remove_prefix(1);
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace orvanta
