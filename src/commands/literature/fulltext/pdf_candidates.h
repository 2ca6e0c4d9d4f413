// Lists the places from which an open PDF of a paper may be downloaded, most trusted first. Nothing is downloaded.
#pragma once

#include "commands/literature/state.h"

namespace orvanta::literature {

struct OpenAccessPdfs {
  std::vector<paper::FulltextCandidate> candidates;
  /// The errors of the look-ups that failed.
  std::vector<std::string> notices;
};
ORVANTA_RECORD(OpenAccessPdfs, snake_case, candidates, notices)

/// The `known` candidates, then the PDF address, the landing page if it is a PDF itself, arXiv, and what Zenodo or
/// Unpaywall has for the DOI.
OpenAccessPdfs resolve_open_access_pdf(LiteratureState& state, const std::optional<std::string>& doi,
                                       const std::optional<std::string>& arxiv_id,
                                       const std::optional<std::string>& source_url = {},
                                       const std::optional<std::string>& pdf_url = {},
                                       std::optional<std::vector<paper::FulltextCandidate>> known = {});

}  // namespace orvanta::literature
