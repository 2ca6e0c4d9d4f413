/*
 * Works on UTF-8 held in byte strings, with ICU for decoding, character properties, letter case
 * and foreign encodings. Forward walks go through `decode_at`, which moves a byte position past
 * one character; backward walks go through `start_of_last_char`. Ill-formed bytes count as
 * characters, so the walks go on past them. Trimming, cutting and splitting return views into the
 * caller's text, which must outlive them, while conversions build new strings.
 */
#include "base/text.h"

#include <cstring>

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>
#include <unicode/utf8.h>

namespace orvanta {
namespace {

// Bytes of the form 10xxxxxx only ever continue a character in UTF-8.
bool is_continuation(char byte) { return (byte & 0xC0) == 0x80; }

bool is_ascii(std::string_view text) {
  return std::ranges::none_of(text, [](char byte) { return byte & 0x80; });
}

/// Negative for an ill-formed sequence.
UChar32 decode_at(std::string_view text, size_t& position) {
  // `position` must lie before the end, as the first byte is read unchecked. It moves on by at
  // least one byte even for an ill-formed sequence, which is what ends the loops that call this.
  UChar32 c = 0;
  U8_NEXT(text.data(), position, text.size(), c);
  return c;
}

// The text must not be empty. Steps back over at most three continuation bytes, since a character
// has at most four bytes.
size_t start_of_last_char(std::string_view text) {
  size_t start = text.size() - 1;
  while (start > 0 && text.size() - start < U8_MAX_LENGTH && is_continuation(text[start])) --start;
  // Decoding forward again checks the guess. For C3 A9 it ends at 2, the full size, so the start
  // is 0. For "a" followed by a stray A9 it ends at 1, so the last byte counts as a character of
  // its own.
  size_t end = start;
  decode_at(text, end);
  return end == text.size() ? start : text.size() - 1;
}

icu::UnicodeString to_icu(std::string_view text) { return icu::UnicodeString::fromUTF8(text); }

std::string from_icu(const icu::UnicodeString& text) {
  std::string utf8;
  text.toUTF8String(utf8);
  return utf8;
}

}  // namespace

bool is_whitespace(char32_t c) { return c < 0x80 ? is_ascii_space(c) : u_isUWhiteSpace(c); }

bool is_alphabetic(char32_t c) { return c < 0x80 ? is_ascii_alpha(c) : u_isUAlphabetic(c); }

bool is_alphanumeric(char32_t c) {
  // The mask takes in all number categories, so characters such as "½" count as well as digits.
  return c < 0x80 ? is_ascii_alnum(c) : u_isUAlphabetic(c) || (U_GET_GC_MASK(c) & U_GC_N_MASK);
}

bool is_lowercase(char32_t c) { return u_isULowercase(static_cast<UChar32>(c)); }
bool is_uppercase(char32_t c) { return u_isUUppercase(static_cast<UChar32>(c)); }
bool is_han(char32_t c) {
  UErrorCode status = U_ZERO_ERROR;
  // The comparison spares lower code points the script lookup.
  return c >= 0x2E80 && uscript_getScript(c, &status) == USCRIPT_HAN;
}

char32_t next_char(std::string_view text, size_t& position) {
  const UChar32 c = decode_at(text, position);
  return c < 0 ? kReplacementChar : c;
}

void append_char(std::string& text, char32_t c) {
  // The append macro below does not check its input, so values that UTF-8 cannot encode are
  // replaced first. What remains fits the four bytes of the buffer.
  if (c > 0x10FFFF || U_IS_SURROGATE(c)) c = kReplacementChar;
  char bytes[U8_MAX_LENGTH];
  size_t length = 0;
  U8_APPEND_UNSAFE(bytes, length, c);
  text.append(bytes, length);
}

std::u32string to_chars(std::string_view text) {
  std::u32string chars;
  for (size_t position = 0; position < text.size();) chars += next_char(text, position);
  return chars;
}

std::string from_chars(std::u32string_view chars) {
  std::string text;
  for (char32_t c : chars) append_char(text, c);
  return text;
}

bool is_valid_utf8(std::string_view bytes) { return !first_invalid_utf8(bytes); }

namespace {

/// Where the run of ASCII from `position` ends, taken eight bytes at a time: most text of a document is such a run.
size_t skip_ascii(std::string_view bytes, size_t position) {
  // `position` never passes the size, so the subtraction cannot wrap.
  while (bytes.size() - position >= 8) {
    uint64_t word;
    // `memcpy` because the bytes need not be aligned for a 64-bit read. The mask tests the top bit
    // of all eight bytes at once, so byte order does not matter.
    std::memcpy(&word, bytes.data() + position, 8);
    // The block is not skipped; the loop below finds the exact byte within it.
    if ((word & 0x8080808080808080) != 0) break;
    position += 8;
  }
  while (position < bytes.size() && (bytes[position] & 0x80) == 0) ++position;
  return position;
}

}  // namespace

std::optional<size_t> first_invalid_utf8(std::string_view bytes) {
  for (size_t position = skip_ascii(bytes, 0); position < bytes.size(); position = skip_ascii(bytes, position)) {
    // Kept because decoding moves `position`. For "ab", FF, "c" the run ends at 2, decoding fails,
    // and 2 is returned.
    const size_t start = position;
    if (decode_at(bytes, position) < 0) return start;
  }
  return std::nullopt;
}

std::string to_valid_utf8(std::string_view bytes) {
  return is_valid_utf8(bytes) ? std::string(bytes) : from_chars(to_chars(bytes));
}

std::string decode_text(std::string_view bytes, const char* encoding) {
  return from_icu(icu::UnicodeString(bytes.data(), static_cast<int32_t>(bytes.size()), encoding));
}

std::optional<std::string> decode_text_strictly(std::string_view bytes, const char* encoding) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open(encoding, &status);
  // A failed open leaves no converter to close.
  if (U_FAILURE(status)) return std::nullopt;
  // By default the converter substitutes what it cannot decode; this callback makes it stop and
  // report through `status`.
  ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  const icu::UnicodeString text(bytes.data(), static_cast<int32_t>(bytes.size()), converter, status);
  // Closed before the status is looked at, so the failing path releases it too. ICU calls do
  // nothing once `status` holds a failure, so the one check below covers both calls above.
  ucnv_close(converter);
  if (U_FAILURE(status)) return std::nullopt;
  return from_icu(text);
}

size_t char_count(std::string_view text) {
  size_t count = 0;
  for (size_t position = 0; position < text.size(); ++count) decode_at(text, position);
  return count;
}

std::string_view first_chars(std::string_view text, size_t count) {
  size_t end = 0;
  // A count beyond the end of the text gives the whole text.
  for (; count > 0 && end < text.size(); --count) decode_at(text, end);
  return text.substr(0, end);
}

std::string_view last_chars(std::string_view text, size_t count) {
  size_t start = text.size();
  // Each round cuts off what has been stepped over, so the character before it becomes the last
  // one.
  for (; count > 0 && start > 0; --count) start = start_of_last_char(text.substr(0, start));
  return text.substr(start);
}

std::string_view first_bytes(std::string_view text, size_t limit) {
  // Also keeps `text[limit]` within bounds below. For "aé" with limit 2, byte 2 continues the "é",
  // so the cut moves back to 1 and gives "a".
  if (limit >= text.size()) return text;
  while (limit > 0 && is_continuation(text[limit])) --limit;
  return text.substr(0, limit);
}

std::string_view last_bytes(std::string_view text, size_t limit) {
  if (limit >= text.size()) return text;
  // Moves forward instead, so the result may be shorter than the limit but not longer: the last 2
  // bytes of "éa" give "a".
  size_t start = text.size() - limit;
  while (start < text.size() && is_continuation(text[start])) ++start;
  return text.substr(start);
}

std::string_view trim(std::string_view text) { return trim_end(trim_start(text)); }

std::string_view trim_start(std::string_view text) {
  // `next` starts again at 0 because removing the prefix shifts the view.
  for (size_t next = 0; !text.empty() && is_whitespace(next_char(text, next)); next = 0) text.remove_prefix(next);
  return text;
}

std::string_view trim_end(std::string_view text) {
  while (!text.empty()) {
    const size_t start = start_of_last_char(text);
    // A copy, since decoding moves it and `start` is still needed for the cut.
    size_t position = start;
    if (!is_whitespace(next_char(text, position))) break;
    text = text.substr(0, start);
  }
  return text;
}

std::string_view trim(std::string_view text, std::string_view set) { return trim_end(trim_start(text, set), set); }

std::string_view trim_start(std::string_view text, std::string_view set) {
  // When all characters are in the set the search gives `npos`, which `substr` would reject with
  // an exception; the minimum turns it into the end of the text.
  return text.substr(std::min(text.find_first_not_of(set), text.size()));
}

std::string_view trim_end(std::string_view text, std::string_view set) {
  // When all characters are in the set, `npos + 1` wraps to 0 and the result is empty.
  return text.substr(0, text.find_last_not_of(set) + 1);
}

std::optional<std::string> non_blank(std::optional<std::string_view> text) {
  if (!text || is_blank(*text)) return std::nullopt;
  return trimmed(*text);
}

std::string collapse_whitespace(std::string_view text) { return join(split_whitespace(text), " "); }

std::string ascii_lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = ascii_lower(c);
  return lower;
}

std::string ascii_upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = ascii_upper(c);
  return upper;
}

std::string to_lower(std::string_view text) {
  // The root locale keeps the result the same whatever the user's language, for instance for the
  // Turkish "i".
  return is_ascii(text) ? ascii_lower(text) : from_icu(to_icu(text).toLower(icu::Locale::getRoot()));
}

std::string to_upper(std::string_view text) {
  // The length may change: "ß" becomes "SS".
  return is_ascii(text) ? ascii_upper(text) : from_icu(to_icu(text).toUpper(icu::Locale::getRoot()));
}

bool equals_ignore_ascii_case(std::string_view a, std::string_view b) {
  // Letters outside ASCII must match byte for byte, so "É" and "é" differ.
  return std::ranges::equal(a, b, [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

std::optional<std::string_view> strip_prefix(std::string_view text, std::string_view prefix) {
  if (!text.starts_with(prefix)) return std::nullopt;
  return text.substr(prefix.size());
}

std::optional<std::string_view> strip_suffix(std::string_view text, std::string_view suffix) {
  if (!text.ends_with(suffix)) return std::nullopt;
  return text.substr(0, text.size() - suffix.size());
}

// An empty prefix would match for ever, hence the test in the loop.
std::string_view without_leading(std::string_view text, std::string_view prefix) {
  while (!prefix.empty() && text.starts_with(prefix)) text.remove_prefix(prefix.size());
  return text;
}

std::string_view without_trailing(std::string_view text, std::string_view suffix) {
  while (!suffix.empty() && text.ends_with(suffix)) text.remove_suffix(suffix.size());
  return text;
}

std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
  // Inserted text is not searched again, and an empty `from` leaves the text as it is.
  return join(split(text, from), to);
}

// "a,,b" gives "a", "" and "b"; an empty text gives one empty piece.
std::vector<std::string_view> split(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> pieces;
  while (const auto halves = split_once(text, separator)) {
    pieces.push_back(halves->first);
    text = halves->second;
  }
  pieces.push_back(text);
  return pieces;
}

std::vector<std::string_view> split_at_any(std::string_view text, std::string_view set) {
  std::vector<std::string_view> pieces;
  for (size_t at; (at = text.find_first_of(set)) != text.npos; text.remove_prefix(at + 1)) {
    pieces.push_back(text.substr(0, at));
  }
  pieces.push_back(text);
  return pieces;
}

std::vector<std::string> split_trimmed(std::string_view text, std::string_view separator) {
  std::vector<std::string> pieces;
  for (const std::string_view piece : split(text, separator)) {
    if (!is_blank(piece)) pieces.push_back(trimmed(piece));
  }
  return pieces;
}

std::optional<std::pair<std::string_view, std::string_view>> split_once(std::string_view text,
                                                                        std::string_view separator) {
  // An empty separator would be found at 0 each time and keep `split` from ending, so it counts as
  // not found.
  const size_t at = separator.empty() ? text.npos : text.find(separator);
  if (at == text.npos) return std::nullopt;
  return std::pair{text.substr(0, at), text.substr(at + separator.size())};
}

std::vector<std::string_view> split_whitespace(std::string_view text) {
  std::vector<std::string_view> words;
  size_t word_start = 0;
  for (size_t position = 0; position < text.size();) {
    const size_t char_start = position;
    if (!is_whitespace(next_char(text, position))) continue;
    // Within a run of white space both positions are equal, so no empty word is added.
    if (char_start > word_start) words.push_back(text.substr(word_start, char_start - word_start));
    word_start = position;
  }
  // The last word has no white space after it to close it.
  if (word_start < text.size()) words.push_back(text.substr(word_start));
  return words;
}

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (const auto halves = split_once(text, "\n")) {
    // Drops one "\r" at most, and a "\r" without "\n" does not end a line.
    lines.push_back(strip_suffix(halves->first, "\r").value_or(halves->first));
    text = halves->second;
  }
  if (!text.empty()) lines.push_back(text);
  return lines;
}

}  // namespace orvanta
