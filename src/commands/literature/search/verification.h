// Decides whether a reference really exists before it is cited. This is the bibliography's guard against invented
// papers, so whatever goes wrong on the way ends in "unverified".
#pragma once

#include "commands/literature/state.h"

namespace orvanta::literature {

struct Verification {
  bool verified = false;
  /// "exact_doi", "title_match", "unverified", or "none" for an empty input.
  std::string confidence;
  std::optional<paper::NerithPaper> paper;
  std::string message;
};
ORVANTA_RECORD(Verification, snake_case, verified, confidence, paper, message)

/// Asks Crossref and OpenAlex.
Verification verify_doi_or_title(LiteratureState& state, const std::string& doi_or_title);

}  // namespace orvanta::literature
