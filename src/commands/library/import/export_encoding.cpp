#include "commands/library/import/export_encoding.h"

#include "base/text.h"

namespace orvanta::library {
namespace {

constexpr std::pair<std::string_view, const char*> kByteOrderMarks[] = {
    {"\xEF\xBB\xBF", "UTF-8"}, {"\xFF\xFE", "UTF-16LE"}, {"\xFE\xFF", "UTF-16BE"}};

constexpr size_t kSampleBytes = 2000;
/// In text that is mostly ASCII, every other byte of UTF-16 is zero.
constexpr double kZeroShare = 0.3;

const char* unmarked_utf16(std::string_view bytes) {
  const std::string_view sample = bytes.substr(0, kSampleBytes);
  size_t zeros[2] = {0, 0};
  for (size_t at = 0; at < sample.size(); ++at) zeros[at % 2] += sample[at] == '\0';
  const double pairs = static_cast<double>(sample.size()) / 2;
  if (zeros[0] > pairs * kZeroShare && zeros[1] == 0) return "UTF-16BE";
  if (zeros[1] > pairs * kZeroShare && zeros[0] == 0) return "UTF-16LE";
  return nullptr;
}

bool is_ideograph(char32_t c) { return (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF); }
bool is_accented_latin(char32_t c) { return c >= 0xC0 && c <= 0x24F; }
/// The bytes that Windows-1252 leaves undefined, which no real text holds.
bool is_undefined_in_1252(char32_t c) { return c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D; }

/// Chinese comes in runs of ideographs, while a Latin-1 byte read as GB18030 gives one ideograph among Latin letters
/// ("G髆ez"); an accented letter sits among Latin letters ("Gómez").
int plausibility(std::string_view text) {
  const std::u32string chars = to_chars(text);
  int score = 0;
  for (size_t at = 0; at < chars.size(); ++at) {
    const char32_t before = at > 0 ? chars[at - 1] : U'\0';
    const char32_t after = at + 1 < chars.size() ? chars[at + 1] : U'\0';
    if (is_ideograph(chars[at])) {
      score += is_ideograph(before) || is_ideograph(after) ? 1 : -1;
    } else if (is_accented_latin(chars[at]) && (is_ascii_alpha(before) || is_ascii_alpha(after))) {
      score += 1;
    } else if (is_undefined_in_1252(chars[at])) {
      score -= 3;
    }
  }
  return score;
}

/// A file read up to a limit may end inside a character, which does not make it any less UTF-8.
bool is_utf8_but_for_its_end(std::string_view bytes) {
  for (size_t cut = 0; cut <= 3 && cut < bytes.size(); ++cut) {
    const bool at_lead = cut == 0 || static_cast<unsigned char>(bytes[bytes.size() - cut]) >= 0xC0;
    if (at_lead && is_valid_utf8(bytes.substr(0, bytes.size() - cut))) return true;
  }
  return bytes.empty();
}

}  // namespace

std::string decode_export(std::string_view bytes) {
  for (const auto& [mark, encoding] : kByteOrderMarks) {
    if (const auto rest = strip_prefix(bytes, mark)) return decode_text(*rest, encoding);
  }
  if (const char* encoding = unmarked_utf16(bytes)) return decode_text(bytes, encoding);
  if (is_utf8_but_for_its_end(bytes)) return to_valid_utf8(bytes);
  std::string latin = decode_text(bytes, "windows-1252");
  const auto chinese = decode_text_strictly(bytes, "GB18030");
  return chinese && plausibility(*chinese) > plausibility(latin) ? *chinese : latin;
}

}  // namespace orvanta::library
