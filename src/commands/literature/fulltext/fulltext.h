// Finds an openly available full text of a paper and keeps the parts that matter for a question. It tries arXiv's HTML
// view, its mirror, Europe PMC and open PDFs in turn; when all fail it gives the verified abstract, marked as such, so
// that an agent never takes an abstract for the paper.
#pragma once

#include "commands/literature/state.h"

namespace orvanta::literature {

struct FulltextRequest {
  /// 14,000 when absent, and within 2,000 to 32,000.
  std::optional<size_t> max_chars;
  std::optional<std::string> title;
  std::optional<std::string> doi;
  std::optional<std::string> arxiv_id;
  /// What the reader is looking for.
  std::optional<std::string> query;
  std::optional<std::string> s2_api_key;
};

struct FulltextResult {
  bool fulltext_available = false;
  /// "arxiv_html", "ar5iv_html", "europepmc_xml", "oa_pdf_pdftotext" or "abstract_only".
  std::string source;
  std::string title;
  std::optional<std::string> source_url;
  std::vector<std::string> sections_preview;
  std::string text;
  size_t char_count = 0;
  bool truncated = false;
  /// For the two HTML sources, the page anchor of each line of `text`; otherwise empty. Not part of the JSON form.
  std::vector<std::optional<std::string>> line_anchors;
};
ORVANTA_RECORD(FulltextResult, snake_case, fulltext_available, source, title, source_url, sections_preview, text,
               char_count, truncated)

/// Fails only when not even an abstract is found.
FulltextResult fetch_fulltext_sections(LiteratureState& state, const FulltextRequest& request);

FulltextResult nerith_fetch_paper_fulltext(LiteratureState& state, std::optional<std::string> title,
                                           std::optional<std::string> doi, std::optional<std::string> arxiv_id,
                                           std::optional<size_t> max_chars, std::optional<std::string> query);

}  // namespace orvanta::literature
