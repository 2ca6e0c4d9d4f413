// Imports of exported reference lists. Each stores all of its papers or none.
#pragma once

#include "commands/library/import/tagged_parser.h"

namespace orvanta::library {

/// One stored paper for each entry. A text without any usable entry is refused.
std::vector<LibraryPaper> library_import_bibtex(LibraryState& library, const std::string& bib_text);

struct TaggedImport {
  TaggedFormat detected_format;
  size_t imported_count;
  size_t skipped_count;
  std::vector<LibraryPaper> papers;
};
ORVANTA_RECORD(TaggedImport, camel_case, detected_format, imported_count, skipped_count, papers)

/// A collection that does not exist does not keep the papers out. A text without any record that has a title is
/// refused.
TaggedImport library_import_enw_ris(LibraryState& library, const std::string& content,
                                    const std::optional<std::string>& format_hint,
                                    const std::optional<std::string>& collection_id);

}  // namespace orvanta::library
