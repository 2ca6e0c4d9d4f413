// The PDF files of a Zenodo deposit. DataCite says which record a DOI stands for, and Zenodo lists that record's files.
#pragma once

#include "commands/literature/sources/client.h"

namespace orvanta::literature {

/// For a DOI in any written form.
bool is_zenodo_doi(std::string_view doi);
bool is_zenodo_https_url(const Url& url);

/// Empty, without a request, for another registrant's DOI.
std::vector<paper::FulltextCandidate> lookup_zenodo_files(const LiteratureClient& client, std::string_view doi);

}  // namespace orvanta::literature
