/*
 * Locates a paper's source PDF inside the library and manages the cache where finished
 * translations are found by the digest of that source. The folder that resolve_paper_source_pdf
 * returns is the root for the cache functions, and the digest from hash_and_copy_pdf names the
 * cached file. A new translation is made in a work folder inside the cache folder, so that
 * promote_translated_pdf can move it to its final name by a plain rename.
 */
#include "commands/translation/cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/crypto.h"
#include "base/text.h"
#include "commands/fs/path_guard.h"
#include "commands/library/store/papers.h"

namespace orvanta::translation {
namespace {

constexpr std::string_view kOutsideLibrary = "论文 PDF 必须位于应用管理的论文库中，请重新绑定附件。";
constexpr size_t kChunk = 64 * 1024;

// Replaces the text of every Error from the work with one message for the user; exceptions of
// unrelated types pass through unchanged.
template <class Work>
auto inside_library(Work&& work) {
  try {
    return std::forward<Work>(work)();
  } catch (const Error&) {
    throw Error(std::string(kOutsideLibrary));
  }
}

std::optional<std::string> attached_pdf(library::LibraryState& library, const std::string& paper_id) {
  const auto paper = library::load_paper_by_id(*library.reader(), paper_id);
  return paper ? paper->pdf_path : std::nullopt;
}

std::string random_suffix() {
  constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string suffix;
  // The cast keeps the index from going negative where char is signed: byte 200 gives 200 % 62 =
  // 14, the letter "O".
  for (const char byte : random_bytes(6)) suffix += kAlphabet[static_cast<unsigned char>(byte) % kAlphabet.size()];
  return suffix;
}

bool ends_with_eof_marker(const Descriptor& file, uint64_t size) {
  // The smaller of the two keeps the offset at zero or above: a file of 2000 bytes is read from
  // 976, one of 300 from 0. A short read, as when the file has shrunk since it was measured,
  // counts as no marker.
  const uint64_t tail = std::min<uint64_t>(size, 1024);
  std::string bytes(tail, '\0');
  if (pread(file.get(), bytes.data(), tail, static_cast<off_t>(size - tail)) != static_cast<ssize_t>(tail))
    return false;
  const std::string_view kept = trim_end(bytes, " \t\n\f\r");
  return kept.size() >= 5 && kept.ends_with("%%EOF");
}

}  // namespace

std::variant<PaperPdfSource, NotBound> resolve_paper_source_pdf(library::LibraryState& library,
                                                                const std::string& paper_id) {
  const library::LibraryPaths paths = library::library_paths();
  const auto pdf_path = attached_pdf(library, paper_id);
  if (!pdf_path || !is_dir(paths.pdfs)) return NotBound{};
  const auto [pdfs_dir, source] = inside_library([&] {
    const Path folder = fs::resolve_path_within_root(paths.folder, paths.folder);
    const Path pdfs = fs::resolve_path_within_root(paths.pdfs, folder);
    // The PDF folder must resolve to the library folder's own "pdfs" child; a link to some other
    // place in the library is refused too.
    if (pdfs != folder / "pdfs") fail("not the library's folder");
    return std::pair(pdfs, fs::resolve_path_within_root(*pdf_path, pdfs));
  });
  if (!is_file(source)) return NotBound{};
  // The cache folder lies inside the PDF folder and so passes the check above; this test keeps a
  // finished translation from being used as a source.
  if (path_starts_with(source, pdfs_dir / kCacheFolderName) ||
      !equals_ignore_ascii_case(source.extension().native(), ".pdf")) {
    fail("{}", kOutsideLibrary);
  }
  return PaperPdfSource{pdfs_dir, source};
}

std::string hash_and_copy_pdf(const Path& source, const std::optional<Path>& target) {
  const Descriptor input = open_regular_file(source);
  Descriptor output;
  if (target) {
    output = Descriptor::checked(open(target->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  }
  // Digest and copy come from the same pieces in one pass, so the digest describes the bytes in
  // the copy even when the source changes meanwhile.
  Sha256 digest;
  std::string block(kChunk, '\0');
  for (std::string_view piece; !(piece = input.read_some(block)).empty();) {
    digest.update(piece);
    if (output) output.write_all(piece);
  }
  // Write errors that the system reports late surface here, before the digest is returned as a
  // sign of success.
  if (output && fsync(output.get()) != 0) throw OsError();
  return hex_encode(digest.finish());
}

bool is_usable_pdf(const Path& path) {
  const auto info = try_file_info(path, Links::keep);
  if (!info || info->kind != FileKind::file || info->size < 5) return false;
  // A file that cannot be opened or read counts as unusable instead of raising an error.
  return if_possible([&] {
           const Descriptor file = open_regular_file(path);
           char head[5];
           return pread(file.get(), head, 5, 0) == 5 && std::string_view(head, 5) == "%PDF-" &&
                  ends_with_eof_marker(file, info->size);
         })
      .value_or(false);
}

Path ensure_translation_cache_dir(const Path& pdfs_dir, bool create) {
  const Path folder = pdfs_dir / kCacheFolderName;
  if (create && mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) fail("无法创建 PDF 译稿缓存目录。");
  const auto info = try_file_info(folder, Links::keep);
  // A lookup without `create` may meet a missing folder; the path is returned all the same, and
  // the caller simply finds no file there.
  if (!info && !create) return folder;
  if (!info || info->kind != FileKind::directory) fail("PDF 译稿缓存目录不可用。");
  // The folder must be its own canonical path, so `pdfs_dir` has to be canonical already, or a
  // good folder is refused.
  if (if_possible([&] { return canonical_path(folder); }) != folder) fail("PDF 译稿缓存目录不可用。");
  return folder;
}

std::optional<Path> find_cached_translation(const Path& pdfs_dir, const std::string& digest) {
  const Path candidate = ensure_translation_cache_dir(pdfs_dir, false) / (digest + ".pdf");
  return is_usable_pdf(candidate) ? std::optional(candidate) : std::nullopt;
}

TranslationWorkDir::TranslationWorkDir(const Path& cache_dir) {
  for (int attempt = 0; attempt < 65536; ++attempt) {
    const Path candidate = cache_dir / (".working-" + random_suffix());
    if (mkdir(candidate.c_str(), 0700) == 0) {
      path_ = candidate;
      return;
    }
    // Only a name that is taken is worth another suffix; any other error would come back on each
    // attempt.
    if (errno != EEXIST) break;
  }
  fail("无法创建 PDF 翻译工作目录。");
}

TranslationWorkDir::~TranslationWorkDir() {
  // A failed removal is swallowed, because an exception leaving a destructor would end the
  // program.
  if_possible([&] { remove_tree(path_); });
}

void promote_translated_pdf(const Path& translated, const Path& final_path) {
  if (is_usable_pdf(final_path)) return;
  if (if_possible([&] { rename_replacing(translated, final_path); })) return;
  // The rename may fail although another run has put a usable file there in the meantime; that
  // counts as success, since the name stands for the same source bytes.
  if (!is_usable_pdf(final_path)) fail("无法保存中文 PDF 译稿。");
}

}  // namespace orvanta::translation
