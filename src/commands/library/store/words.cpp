/*
 * Splits text into runs of one character class and turns the runs into words. cut_words classes a
 * run's first character and lets end_of_run extend it. White space is dropped, letters and digits
 * stay together, and Han runs pass through the Chinese segmenter. The segmenter's two data files
 * are embedded in the program in compressed form, and unpack writes them to a temporary folder for
 * loading.
 */
#include "commands/library/store/words.h"

#include <unicode/uchar.h>
#include <zstd.h>

#include <cppjieba/MixSegment.hpp>

#include "base/embedded.h"
#include "base/error.h"
#include "base/files.h"
#include "base/text.h"

namespace orvanta {
EmbeddedFiles segmenter_files();
}

namespace orvanta::library {
namespace {

Path unpack(std::string_view name, const TempDir& folder) {
  const std::string_view packed = find_embedded(segmenter_files(), fmt::format("{}.zst", name)).value();
  // The buffer takes its size from the frame's header, so the files must be packed with their
  // content size recorded.
  std::string content(ZSTD_getFrameContentSize(packed.data(), packed.size()), '\0');
  const size_t result = ZSTD_decompress(content.data(), content.size(), packed.data(), packed.size());
  if (ZSTD_isError(result)) throw Error(ZSTD_getErrorName(result));
  Path file = folder.path() / name;
  write_bytes(file, content);
  return file;
}

const cppjieba::MixSegment& chinese_segmenter() {
  // Never destroyed: freeing its million nodes would only delay the exit.
  static const auto* const segmenter = attempt("Failed to load the Chinese dictionary: ", [] {
    const TempDir folder;  // The segmenter reads only from files.
    // The constructor reads both files in full, so the folder may go when the lambda returns.
    return new cppjieba::MixSegment(unpack("jieba.dict.utf8", folder), unpack("hmm_model.utf8", folder));
  });
  return *segmenter;
}

enum class CharClass { space, han, word, symbol };

CharClass class_of(char32_t c) {
  if (is_ascii_alnum(c)) return CharClass::word;
  if (is_whitespace(c)) return CharClass::space;
  if (is_han(c)) return CharClass::han;
  // A combining mark counts as part of a word, so "e" followed by U+0301 stays in one run.
  const bool is_mark = U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_M_MASK;
  return is_mark || is_alphanumeric(c) ? CharClass::word : CharClass::symbol;
}

size_t end_of_run(std::string_view text, size_t position, CharClass kind) {
  // next_char moves `next` past a character, but `position` follows only when the class matched.
  // The first character of another class is thus left for the next run.
  for (size_t next = position; next < text.size() && class_of(next_char(text, next)) == kind;) position = next;
  return position;
}

void append_chinese_words(std::string_view run, std::vector<std::string>& words) {
  std::vector<std::string> found;
  // The HMM joins characters into words that the dictionary lacks.
  chinese_segmenter().Cut(std::string(run), found, /*hmm=*/true);
  std::ranges::move(found, std::back_inserter(words));
}

}  // namespace

std::vector<std::string> cut_words(std::string_view text) {
  std::vector<std::string> words;
  for (size_t position = 0; position < text.size();) {
    const size_t start = position;
    const CharClass kind = class_of(next_char(text, position));
    // A symbol is not extended: "GPT-4" gives "GPT", "-" and "4", and "..." gives three words.
    if (kind != CharClass::symbol) position = end_of_run(text, position, kind);
    const std::string_view run = text.substr(start, position - start);
    if (kind == CharClass::han) {
      append_chinese_words(run, words);
    } else if (kind != CharClass::space) {
      words.emplace_back(run);
    }
  }
  return words;
}

std::string fts_tokenize(std::string_view text) { return join(cut_words(text), " "); }

}  // namespace orvanta::library
