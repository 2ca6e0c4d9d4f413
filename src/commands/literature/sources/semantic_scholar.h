// Semantic Scholar beyond the keyword search: its recommendations, and the open copies it knows of a DOI.
#pragma once

#include "commands/literature/sources/client.h"

namespace orvanta::literature {

inline constexpr std::string_view kRecommendationSource = "semantic_scholar_rec";

struct RecommendationRequest {
  /// "DOI:..." or "ARXIV:...".
  std::vector<std::string> positive_ids;
  std::vector<std::string> negative_ids;
  size_t limit = 0;
  std::optional<std::string> s2_api_key;
};

/// Throws `Error` with a note for the user.
paper::Papers fetch_recommendations(const LiteratureClient& client, const RecommendationRequest& request);

/// Where an open copy of a paper may be.
struct DoiLinks {
  std::optional<std::string> arxiv_id;
  std::optional<std::string> pdf_url;
};

/// Empty on any failure.
DoiLinks lookup_semantic_scholar_links(const LiteratureClient& client, std::string_view doi,
                                       const std::optional<std::string>& s2_api_key, Duration timeout);

}  // namespace orvanta::literature
