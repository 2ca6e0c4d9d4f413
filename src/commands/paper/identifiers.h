// The forms in which DOIs, arXiv ids and titles are compared, and the addresses they lead to.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvanta::paper {

/// The bare DOI in lower case, without resolver address or "doi:"; nothing when the text is no DOI.
std::optional<std::string> normalize_doi(std::string_view text);

/// The id in an arXiv address or "arXiv:" label, without its version. It is not validated.
std::optional<std::string> normalize_arxiv_id(std::string_view text);

/// The title's letters and digits in lower case, run together.
std::string normalize_title_key(std::string_view title);

/// An identifier as part of a URL path: its "/" stay, and nothing in it can start a query or climb out of the path.
std::string escape_path_id(std::string_view id);

/// The resolver's address of a DOI.
std::string doi_link(std::string_view doi);

}  // namespace orvanta::paper
