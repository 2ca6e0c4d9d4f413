/*
 * Compares two texts word by word. Each text is decoded and cut into tokens, the tokens common to
 * both ends are set aside, and only the middle goes through a longest common subsequence table.
 * Neighbouring results of the same kind are merged, so an output token can span many words.
 * Nothing is normalised on the way, so the pieces join up to exactly the input texts.
 */
#include <fmt/format.h>

#include "commands/docx/export/text_diff.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <algorithm>

#include "base/text.h"

namespace orvanta::docx {
namespace {

// Bounds the time and memory of the table: 200 by 200 tokens still fit, at about 160 KB of 32-bit
// counts.
constexpr size_t kMaxPairs = 40000;

// Ideographs, kana and Hangul count as non-word characters, so token_end() makes each of them a
// token of its own.
bool is_word_char(char32_t c) {
  if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  const auto script = static_cast<UScriptCode>(u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_SCRIPT));
  const bool ideographic = u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_IDEOGRAPHIC) ||
                           script == USCRIPT_HIRAGANA || script == USCRIPT_KATAKANA || script == USCRIPT_HANGUL;
  return !ideographic && u_isalnum(static_cast<UChar32>(c));
}

bool is_space_char(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)); }

bool is_digit(char32_t c) { return c >= '0' && c <= '9'; }

struct Decoded {
  std::vector<char32_t> chars;
  std::vector<size_t> offsets;  // byte offset of each character, plus the end
};

// `offsets` has one entry more than `chars`, so the end of the last token can be looked up like
// any other.
Decoded decode(std::string_view text) {
  Decoded decoded;
  size_t position = 0;
  while (position < text.size()) {
    decoded.offsets.push_back(position);
    decoded.chars.push_back(next_char(text, position));
  }
  decoded.offsets.push_back(text.size());
  return decoded;
}

/// Where the token that starts at character `i` ends.
size_t token_end(const std::vector<char32_t>& chars, size_t i) {
  const size_t n = chars.size();
  if (is_space_char(chars[i])) {
    while (i < n && is_space_char(chars[i])) ++i;
    return i;
  }
  if (!is_word_char(chars[i])) return i + 1;
  // A joiner belongs to the word only if a word character follows, and a point only between
  // digits: "3.14" and "well-known" are single tokens, while the full stop in "end. Next" stands
  // alone.
  while (i < n) {
    if (is_word_char(chars[i])) {
      ++i;
    } else if (i + 1 < n && is_word_char(chars[i + 1]) &&
               (chars[i] == '\'' || chars[i] == '-' || chars[i] == '_' || chars[i] == 0x2019 ||
                (chars[i] == '.' && i > 0 && is_digit(chars[i - 1]) && is_digit(chars[i + 1])))) {
      // Passes the joiner and the character after it, which was just found to be a word character.
      i += 2;
    } else {
      break;
    }
  }
  return i;
}

void push(std::vector<DiffToken>& out, DiffOp op, std::string_view text) {
  if (text.empty()) return;
  if (!out.empty() && out.back().op == op) {
    out.back().text += text;
  } else {
    out.push_back({op, std::string(text)});
  }
}

void diff_middle(const std::vector<std::string>& a, const std::vector<std::string>& b, std::vector<DiffToken>& out) {
  const size_t n = a.size(), m = b.size();
  if (n == 0 || m == 0 || n * m > kMaxPairs) {
    for (const auto& token : a) push(out, DiffOp::remove, token);
    for (const auto& token : b) push(out, DiffOp::insert, token);
    return;
  }
  // Cell (i, k) holds the length of the longest common subsequence of `a` from i and `b` from k.
  // The extra row and column of zeros stand for an exhausted side.
  std::vector<uint32_t> table((n + 1) * (m + 1), 0);
  const auto at = [&](size_t i, size_t k) -> uint32_t& { return table[i * (m + 1) + k]; };
  // Filled from the end backwards, because each cell needs its neighbours below and to the right;
  // the walk afterwards can then run forwards and emit tokens in reading order.
  for (size_t i = n; i-- > 0;) {
    for (size_t k = m; k-- > 0;) at(i, k) = a[i] == b[k] ? at(i + 1, k + 1) + 1 : std::max(at(i + 1, k), at(i, k + 1));
  }
  size_t i = 0, k = 0;
  // On a tie the old token goes first, so a replaced word appears as a deletion followed by an
  // insertion.
  while (i < n && k < m) {
    if (a[i] == b[k]) {
      push(out, DiffOp::equal, a[i++]);
      ++k;
    } else if (at(i + 1, k) >= at(i, k + 1)) {
      push(out, DiffOp::remove, a[i++]);
    } else {
      push(out, DiffOp::insert, b[k++]);
    }
  }
  while (i < n) push(out, DiffOp::remove, a[i++]);
  while (k < m) push(out, DiffOp::insert, b[k++]);
}

}  // namespace

std::vector<std::string> tokenize_text(std::string_view text) {
  const Decoded decoded = decode(text);
  std::vector<std::string> tokens;
  for (size_t i = 0; i < decoded.chars.size();) {
    const size_t end = token_end(decoded.chars, i);
    tokens.emplace_back(text.substr(decoded.offsets[i], decoded.offsets[end] - decoded.offsets[i]));
    i = end;
  }
  return tokens;
}

std::vector<DiffToken> diff_text_tokens(std::string_view old_text, std::string_view new_text) {
  const std::vector<std::string> a = tokenize_text(old_text), b = tokenize_text(new_text);
  size_t prefix = 0;
  while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix]) ++prefix;
  size_t suffix = 0;
  // Subtracting the prefix stops a token from being counted at both ends. For "a a" against "a"
  // the prefix takes the only new token, and the suffix must stay 0.
  while (suffix < a.size() - prefix && suffix < b.size() - prefix &&
         a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix]) {
    ++suffix;
  }
  std::vector<DiffToken> out;
  for (size_t i = 0; i < prefix; ++i) push(out, DiffOp::equal, a[i]);
  diff_middle({a.begin() + prefix, a.end() - suffix}, {b.begin() + prefix, b.end() - suffix}, out);
  for (size_t i = a.size() - suffix; i < a.size(); ++i) push(out, DiffOp::equal, a[i]);
  return out;
}

}  // namespace orvanta::docx
