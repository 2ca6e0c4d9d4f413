/*
 * Keeps a paper's list of full texts free of repeated addresses, with the first candidate for an
 * address winning.
 */
#include "commands/paper/paper.h"

#include "base/text.h"

namespace orvanta::paper {

void push_candidate_unique(std::vector<FulltextCandidate>& candidates, FulltextCandidate candidate) {
  if (std::ranges::find(candidates, candidate.url, &FulltextCandidate::url) != candidates.end()) return;
  candidates.push_back(std::move(candidate));
}

void add_pdf_candidates(NerithPaper& paper, std::vector<FulltextCandidate> found) {
  for (FulltextCandidate& candidate : found) push_candidate_unique(paper.pdf_candidates, std::move(candidate));
  // Counts earlier candidates as well as new ones. With two or more, no address is chosen here,
  // and an address already set is never replaced.
  if (!paper.pdf_url && paper.pdf_candidates.size() == 1) paper.pdf_url = paper.pdf_candidates.front().url;
}

bool has_open_fulltext(const NerithPaper& paper) {
  return (paper.pdf_url && !is_blank(*paper.pdf_url)) || !paper.pdf_candidates.empty();
}

}  // namespace orvanta::paper
