// The record of a paper found online. Every source produces it, the search merges and ranks lists of it, and the front
// end hands it back unchanged when a paper goes into the library.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/record.h"

namespace orvanta::paper {

/// One downloadable full text of a paper. Two candidates are the same when their `url` texts are.
struct FulltextCandidate {
  std::string url;
  std::string file_name;
  std::string source;  ///< Where it was found, as the user is told.
  std::optional<uint64_t> size_bytes;
};
ORVANTA_RECORD(FulltextCandidate, snake_case, url, file_name, source, size_bytes)

struct NerithPaper {
  std::string id;
  std::string title;
  std::vector<std::string> authors;
  std::optional<int32_t> year;
  std::string venue;
  std::optional<std::string> doi;
  std::optional<std::string> arxiv_id;
  std::string abstract_text;
  int32_t citation_count = 0;
  std::optional<std::string> pdf_url;
  std::vector<FulltextCandidate> pdf_candidates;
  std::optional<std::string> url;  ///< The landing page.
  std::string source;              ///< The keys of the sources that contributed, joined by "+".
  std::string bibtex;
  std::string gbt7714;
  std::optional<std::string> relation;  ///< How a snowball reached the paper.
  std::optional<std::string> entry_type;
  std::optional<std::string> volume;
  std::optional<std::string> issue;
  std::optional<std::string> pages;
  std::optional<std::string> publisher;
  bool is_retracted = false;
  std::optional<std::string> publication_type;  ///< "preprint", "journal", "conference", "book", "thesis" or "review".
};
ORVANTA_RECORD(NerithPaper, snake_case, id, title, authors, year, venue, doi, arxiv_id, abstract_text, citation_count,
               pdf_url, (pdf_candidates, omit_empty), url, source, bibtex, gbt7714, (relation, omit_empty),
               (entry_type, omit_empty), (volume, omit_empty), (issue, omit_empty), (pages, omit_empty),
               (publisher, omit_empty), (is_retracted, omit_empty), (publication_type, omit_empty))

/// Appends `candidate` unless one with its address is there already.
void push_candidate_unique(std::vector<FulltextCandidate>& candidates, FulltextCandidate candidate);

/// Adds the new ones of `found`. A paper without a PDF address that is left with a single candidate takes that one's.
void add_pdf_candidates(NerithPaper& paper, std::vector<FulltextCandidate> found);

/// Whether the paper has a PDF address or a candidate.
bool has_open_fulltext(const NerithPaper& paper);

}  // namespace orvanta::paper
