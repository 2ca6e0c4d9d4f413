// Brings the user's Zotero papers and collections into the library, all or nothing. Syncing again updates them.
#pragma once

#include "commands/library/store/papers.h"

namespace orvanta::library {

struct ZoteroSync {
  size_t imported_count;
  size_t collections_count;
  bool bbt_used;
  std::optional<std::string> bbt_warning;
  Path source_path;
  std::vector<LibraryPaper> papers;
};
ORVANTA_RECORD(ZoteroSync, camel_case, imported_count, collections_count, bbt_used, bbt_warning, source_path, papers)

/// `zotero_path` is the database or its folder, by default ~/Zotero. Unless `use_bbt` is false, a paper whose title is
/// in Better BibTeX's export gets that entry in place of a generated one.
ZoteroSync library_zotero_sync(LibraryState& library, const std::optional<std::string>& zotero_path,
                               std::optional<bool> use_bbt, const std::optional<std::string>& bbt_url);

}  // namespace orvanta::library
