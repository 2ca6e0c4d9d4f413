// Reads a Zotero library. Zotero may be running and holds its database locked, so the file is only ever copied, with
// its write-ahead log, into a private folder, and the copy is read.
#pragma once

#include "commands/library/store/papers.h"

namespace orvanta::library {

struct ZoteroItem {
  LibraryPaperInput paper;
  std::vector<int64_t> collection_ids;
};

struct ZoteroLibrary {
  /// Names by Zotero's id.
  std::map<int64_t, std::string> collections;
  /// Those with a title that are neither attachments nor in the bin. Each gets the same paper id on every reading.
  std::vector<ZoteroItem> items;
};

ZoteroLibrary read_zotero_snapshot(const Path& database);

}  // namespace orvanta::library
