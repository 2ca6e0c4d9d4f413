/*
 * Damages known inputs at random. vary() makes a small input from a known one through a few edits
 * in change(), while inflate() makes a huge one by repetition. Both get places and lengths from
 * stretch_of(), which returns a view into the text it was given, so an offset has to be taken from
 * that view before the text is edited.
 */
#include "fuzz/mutator.h"

namespace orvanta::fuzz {
namespace {

constexpr size_t kMaxVariedBytes = 4 * 1024;
constexpr size_t kInflatedBytes = 256 * 1024;

/// Delimiters, characters that are wide, blank or change their length with their case, and numbers at their limits.
constexpr std::string_view kAwkwardTexts[] = {"{",          "}",
                                              "[",          "]",
                                              "(",          ")",
                                              "<",          ">",
                                              "\"",         "\\",
                                              "%",          "&",
                                              ";",          ":",
                                              "/",          "..",
                                              "\n",         "\r\n",
                                              {"\0", 1},    "中",
                                              "😀",          "İ",
                                              "\u212A",     "\u00A0",
                                              "\u3000",     "\xFF",
                                              "\xE4\xB8",   "&#xD800;",
                                              "\\ud800",    "0",
                                              "-1",         "2147483648",
                                              "4294967295", "18446744073709551615",
                                              "1e999",      "nan"};

}  // namespace

std::string_view Mutator::stretch_of(std::string_view text) {
  // The start may be the very end of the text, which gives an empty stretch. The length is at most
  // 2 << 6 = 128 bytes, and short ones are likelier because the limit is drawn too.
  return text.substr(below(text.size() + 1), 1 + below(size_t{2} << below(7)));
}

void Mutator::change(std::string& input, std::string_view other) {
  const std::string_view stretch = stretch_of(input);
  const size_t at = static_cast<size_t>(stretch.data() - input.data());
  // Replacing 0 bytes inserts the new text in front of the stretch instead of writing over it.
  const size_t replaced = below(2) ? 0 : stretch.size();
  switch (below(8)) {
    case 0:
      input.resize(at);
      break;
    case 1:
      input.erase(at, stretch.size());
      break;
    case 2:
      // At the end of the input there is no byte to replace, so this appends one.
      input.replace(at, 1, 1, static_cast<char>(below(256)));
      break;
    case 3:
      input.replace(at, 1, 1, static_cast<char>(' ' + below(95)));
      break;
    case 4:
    case 5:
      input.replace(at, replaced, kAwkwardTexts[below(std::size(kAwkwardTexts))]);
      break;
    default:
      input.replace(at, replaced, stretch_of(other));
  }
}

std::string Mutator::vary(const std::vector<std::string>& inputs) {
  // The list must not be empty: below(0) would divide by zero.
  std::string input = inputs[below(inputs.size())];
  for (size_t changes = size_t{1} << below(4); changes > 0; --changes) change(input, inputs[below(inputs.size())]);
  return input.substr(0, kMaxVariedBytes);
}

std::string Mutator::inflate(std::string input) {
  const std::string_view stretch = stretch_of(input);
  std::string repeats;
  while (!stretch.empty() && repeats.size() < kInflatedBytes) repeats += stretch;
  // An empty stretch leaves the repeats empty and the input as it was.
  return input.insert(static_cast<size_t>(stretch.data() - input.data()), repeats);
}

}  // namespace orvanta::fuzz
