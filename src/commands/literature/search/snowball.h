// Grows a few known papers into their neighbourhood in the citation graph. A branch that cannot be fetched stays empty;
// neither snowball fails.
#pragma once

#include "commands/literature/sources/openalex.h"

namespace orvanta::literature {

struct SnowballRequest {
  /// The first six are looked up; all are left out of the result.
  std::vector<SnowballSeedInput> positive_seeds;
  /// Left out of the result, and the recommendations are steered away from them.
  std::vector<SnowballSeedInput> negative_seeds;
  paper::YearRange years;
  bool only_oa_pdf = false;
  /// "both" when absent. "references" or "backward", "citations" or "forward" keep to that one relation.
  std::optional<std::string> direction;
  /// Within 6 to 60.
  size_t limit = 20;
  std::optional<std::string> s2_api_key;
};

/// The agent's snowball: the references that most seeds share, Semantic Scholar's recommendations, the most cited of
/// the citing works and OpenAlex's related works, in that order and cut to the limit.
paper::FoundPapers build_snowball_graph(LiteratureState& state, const SnowballRequest& request);

/// The front end's quicker one, over OpenAlex alone: the newest citing works, then a few references and related works.
/// The limit only sizes the requests.
paper::FoundPapers nerith_snowball(LiteratureState& state, std::vector<SnowballSeedInput> seeds,
                                   std::optional<int32_t> year_from, std::optional<int32_t> year_to,
                                   std::optional<size_t> limit);

}  // namespace orvanta::literature
