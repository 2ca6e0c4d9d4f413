// Lists of papers as searches and snowballs return them: merged, filtered, and with a word on each source.
#pragma once

#include "commands/paper/paper.h"

namespace orvanta::paper {

using Papers = std::vector<NerithPaper>;

struct SourceStat {
  std::string source;
  size_t count = 0;
  std::optional<std::string> error;
};
ORVANTA_RECORD(SourceStat, snake_case, source, count, error)

struct FoundPapers {
  Papers papers;
  std::vector<SourceStat> source_stats;
};
ORVANTA_RECORD(FoundPapers, snake_case, papers, source_stats)

struct YearRange {
  std::optional<int32_t> from;
  std::optional<int32_t> to;

  bool is_bounded() const { return from || to; }
  /// An unknown year always passes.
  bool admits(std::optional<int32_t> year) const {
    return !year || (*year >= from.value_or(*year) && *year <= to.value_or(*year));
  }
};

void filter_papers_by_year_and_oa(Papers& papers, YearRange years, bool only_oa_pdf = false);

void append_papers(Papers& papers, Papers more);

/// Each paper once, where its first record stood, completed from the later ones. Records are the same paper when they
/// share a DOI, an arXiv id or a title key, unless their DOIs or arXiv ids differ.
Papers merge_paper_results(Papers papers);

}  // namespace orvanta::paper
