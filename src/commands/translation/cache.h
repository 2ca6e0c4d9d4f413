// Finished translations, kept in the library's PDF folder under the SHA-256 of their source's bytes: where a paper's
// source PDF may lie, the cache folder and its checks, the work folder of one run and the move into the cache.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "base/files.h"
#include "commands/library/store/database.h"

namespace orvanta::translation {

inline constexpr std::string_view kCacheFolderName = "translated-zh-pdf2zh-next-2.10.2";

struct PaperPdfSource {
  Path pdfs_dir;
  Path source;
};

/// The paper has no attached file that could be translated.
struct NotBound {};

std::variant<PaperPdfSource, NotBound> resolve_paper_source_pdf(library::LibraryState& library,
                                                                const std::string& paper_id);

/// The 64 hexadecimal digits of the file's SHA-256, copying it to `target` on the way when one is given.
std::string hash_and_copy_pdf(const Path& source, const std::optional<Path>& target = std::nullopt);

/// Starts with "%PDF-" and ends, bar white space, with "%%EOF".
bool is_usable_pdf(const Path& path);

Path ensure_translation_cache_dir(const Path& pdfs_dir, bool create);
std::optional<Path> find_cached_translation(const Path& pdfs_dir, const std::string& digest);

/// ".working-" and six random letters and digits in the cache folder; removed with its content at the end of the run.
class TranslationWorkDir {
 public:
  explicit TranslationWorkDir(const Path& cache_dir);
  TranslationWorkDir(const TranslationWorkDir&) = delete;
  TranslationWorkDir& operator=(const TranslationWorkDir&) = delete;
  ~TranslationWorkDir();

  const Path& path() const { return path_; }

 private:
  Path path_;
};

/// Keeps a usable file already in place, else moves the translation there.
void promote_translated_pdf(const Path& translated, const Path& final_path);

}  // namespace orvanta::translation
