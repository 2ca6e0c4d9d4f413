/*
 * Looks up a catalogue entry, fetches its package and judges it by the ZIP directory alone before
 * it is cached and encoded. The check throws on failure, so its place between fetching and caching
 * is what keeps a refused package out of the cache.
 */
#include "commands/templates/word_templates.h"

#include "base/crypto.h"
#include "base/zip.h"
#include "commands/latex/state.h"
#include "commands/templates/fetch.h"

namespace orvanta::templates {
namespace {

constexpr size_t kMaxEntries = 2000;
constexpr uint64_t kMaxUnpackedBytes = 128 * 1024 * 1024;
constexpr std::string_view kUnusable = "下载内容不是可用的 .docx 模板";

CatalogEntry find_word_template(std::string_view id) {
  for (const CatalogEntry& entry : load_template_catalogue()) {
    // An id that belongs to an entry of another format counts as not found.
    if (entry.id == id && entry.format == "word") return entry;
  }
  fail("Word 模板不存在");
}

/// A size that follows an entry's data is unknown until the data is read, so no limit can be judged beforehand.
bool declares_every_size(std::string_view bytes, size_t entries) {
  const auto flags = zip_entry_flags(bytes);
  // The counts have to agree, so that no entry the reader lists goes without a look at its flags.
  return flags && flags->size() == entries &&
         std::ranges::none_of(*flags, [](uint16_t flag) { return (flag & kZipSizesAfterData) != 0; });
}

}  // namespace

void validate_word_template_package(std::string_view bytes) {
  const ZipReader archive(bytes);
  const size_t entries = archive.size();
  if (entries > kMaxEntries || !declares_every_size(bytes, entries)) fail("{}", kUnusable);
  uint64_t unpacked = 0;
  bool has_document = false, has_content_types = false, has_macros = false;
  for (size_t index = 0; index < entries; ++index) {
    const ZipEntry entry = archive.entry(index);
    // Declared sizes are summed over all entries and judged after the loop: two entries of 70 MiB
    // each make 140 MiB and are refused.
    unpacked += entry.declared_size;
    has_document |= entry.name == "word/document.xml";
    has_content_types |= entry.name == "[Content_Types].xml";
    has_macros |= entry.name == "word/vbaProject.bin";
  }
  if (unpacked > kMaxUnpackedBytes || !has_document || !has_content_types || has_macros) fail("{}", kUnusable);
}

std::string writing_template_word(App& app, const std::string& id) {
  const CatalogEntry entry = find_word_template(id);
  const FetchedPackage package =
      fetch_template_package(entry, app.state<latex::LaTeXCompilationState>().closing.get_token());
  validate_word_template_package(package.bytes);
  cache_template_package(package);
  return base64_encode(package.bytes);
}

}  // namespace orvanta::templates
