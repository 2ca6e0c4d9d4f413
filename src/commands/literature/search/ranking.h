// Scores search results: BM25 over title and abstract, with bonuses for citations, recency and an open full text.
#pragma once

#include "commands/paper/results.h"

namespace orvanta::literature {

struct RankedPaper {
  paper::NerithPaper paper;
  /// From 0.05 to 0.99, in hundredths.
  double score = 0;
  std::string relevance_reason;
};

/// In relevance order. A paper is scored by the variant that suits it best.
std::vector<RankedPaper> rank_papers(paper::Papers papers, const std::vector<std::string>& variants);

/// "year", "date" and "recent" put the newest first, "cited" and "citations" the most cited; any other changes nothing.
void sort_ranked_papers(std::vector<RankedPaper>& ranked, std::string_view sort_by);

/// Lower-case words without stop words; a hyphenated word also gives its parts, and Chinese its pairs of characters.
std::vector<std::string> tokenize_text(std::string_view text);

}  // namespace orvanta::literature
