/*
 * Brings a PDF into the library's folder by copying a user's file or writing bytes, and removes it
 * again. Both ways build the name from a new UUID, so PDFs with the same title do not overwrite
 * each other.
 */
#include "commands/library/store/pdf_files.h"

#include "base/crypto.h"
#include "base/files.h"
#include "base/text.h"
#include "commands/fs/atomic_write.h"
#include "commands/fs/path_guard.h"
#include "commands/library/store/database.h"

namespace orvanta::library {
namespace {

constexpr size_t kMaxSlugChars = 64;
constexpr size_t kMaxFileNameBytes = 255;
constexpr std::string_view kExtension = ".pdf";

// "Deep Learning (2015).pdf" gives "Deep_Learning__2015_".
std::string name_slug(const Path& source) {
  std::u32string slug = to_chars(first_chars(trim(source.stem().native()), kMaxSlugChars));
  std::ranges::replace_if(
      slug, [](char32_t c) { return !is_alphanumeric(c) && c != '-'; }, U'_');
  return from_chars(slug);
}

Path stored_path(std::string_view stem) {
  // The stem is cut to 251 bytes so that ".pdf" still fits into 255. The slug's limit counts
  // characters, and 64 of four bytes each already make 256.
  const std::string name = fmt::format("{}{}", first_bytes(stem, kMaxFileNameBytes - kExtension.size()), kExtension);
  return fs::resolve_path_within_root(name, library_paths().pdfs);
}

}  // namespace

Path store_pdf_copy(const Path& source) {
  const Path folder = library_paths().pdfs;
  attempt("Failed to create PDF storage dir: ", [&] { create_dirs(folder); });
  Path copy = stored_path(fmt::format("{}_{}", uuid_v4(), name_slug(source)));
  // If the copy or the sync throws, this removes the partial file.
  ScopeExit discard([&] { remove_stored_pdf(copy); });
  attempt("复制 PDF 失败: ", [&] {
    copy_regular_file(source, copy);
    sync_to_disk(copy);
  });
  discard.dismiss();
  return copy;
}

Path store_pdf_bytes(std::string_view bytes) {
  Path file = stored_path(uuid_v4());
  fs::write_file_atomic(file, bytes);
  return file;
}

void remove_stored_pdf(const Path& file) {
  if_possible([&] { remove_file(fs::resolve_unlink_target(file, library_paths().pdfs)); });
}

}  // namespace orvanta::library
