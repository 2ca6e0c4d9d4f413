// Finds the stored paper that an imported record describes, so that importing the same file again changes nothing,
// also for records without DOI or arXiv id.
#pragma once

#include <deque>
#include <map>
#include <set>

#include "commands/library/store/papers.h"

namespace orvanta::library {

/// The normalised title, the year and the first author's family name: what two records of one work share when they
/// carry no identifier.
std::string paper_match_key(std::string_view title, std::optional<int32_t> year, const TextList& authors);

/// Knows the papers stored before an import began. Each stored paper answers for one record of the import, so that
/// two entries of one file that look alike stay two papers, as they were the first time.
class ImportMatcher {
 public:
  explicit ImportMatcher(Connection& db);

  /// The id under which to store `input`: none when it has an id, or an identifier the library knows already (the
  /// id rule finds that paper), or no stored paper matches it.
  std::optional<std::string> match(const LibraryPaperInput& input);

 private:
  struct Candidate {
    std::string id;
    std::optional<std::string> doi;
    std::optional<std::string> arxiv_id;
  };

  std::set<std::string, std::less<>> known_dois_;
  std::set<std::string, std::less<>> known_arxiv_ids_;
  std::map<std::string, std::deque<Candidate>, std::less<>> by_key_;
};

/// Stores the papers of one import, in a transaction the caller holds.
std::vector<LibraryPaper> upsert_imported_papers(Connection& db, const std::vector<LibraryPaperInput>& inputs);

}  // namespace orvanta::library
