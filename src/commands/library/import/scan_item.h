// A first look at one local file: what kind it is, how it begins, and which papers it names.
#pragma once

#include "commands/library/store/papers.h"

namespace orvanta::library {

enum class ScanKind { document, dataset, pdf, bibtex };
ORVANTA_ENUM(ScanKind, document, dataset, pdf, bibtex)

struct ExploreScanItem {
  Path path;
  std::string file_name;
  ScanKind kind;
  uint64_t size_bytes;
  std::string preview_text;
  std::vector<LibraryPaperInput> bib_papers;
  std::optional<std::string> detected_doi;
  std::optional<std::string> detected_arxiv;
};
ORVANTA_RECORD(ExploreScanItem, snake_case, path, file_name, kind, size_bytes, preview_text, bib_papers, detected_doi,
               detected_arxiv)

/// Nothing for a file of another kind, or one that cannot be read. At most its first 256 KiB are read.
std::optional<ExploreScanItem> build_scan_item(const Path& file);

}  // namespace orvanta::library
