#include "commands/library/import/text_import.h"

#include "base/text.h"
#include "commands/library/import/bibtex_parser.h"
#include "commands/library/store/collections.h"
#include "commands/library/store/paper_match.h"

namespace orvanta::library {
namespace {

std::vector<LibraryPaper> store_papers(LibraryState& library, const std::vector<LibraryPaperInput>& inputs,
                                       const std::optional<std::string>& collection_id) {
  if (inputs.empty()) return {};
  return library.write([&](Connection& db) {
    const int64_t now = now_unix_secs();
    std::vector<LibraryPaper> papers = upsert_imported_papers(db, inputs);
    for (const LibraryPaper& paper : papers) {
      if (collection_id) if_possible([&] { link_paper_to_collection(db, paper.id, *collection_id, now); });
    }
    return papers;
  });
}

}  // namespace

std::vector<LibraryPaper> library_import_bibtex(LibraryState& library, const std::string& bib_text) {
  const auto entries = parse_bibtex_entries(bib_text);
  if (entries.empty()) fail("未解析到有效的 BibTeX 条目");
  return store_papers(library, entries, std::nullopt);
}

TaggedImport library_import_enw_ris(LibraryState& library, const std::string& content,
                                    const std::optional<std::string>& format_hint,
                                    const std::optional<std::string>& collection_id) {
  const TaggedExport parsed = parse_tagged_export(content, format_hint.value_or(""));
  // An export of another format, or one its program wrote in a way this reader does not know, must not pass as empty.
  if (parsed.papers.empty()) fail("未解析到有效的 RIS 或 EndNote 条目");
  return {parsed.format, parsed.papers.size(), parsed.skipped,
          store_papers(library, parsed.papers, non_blank(collection_id))};
}

}  // namespace orvanta::library
