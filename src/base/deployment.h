// The application's identity, and every address and value that a deployment chooses. No other file names a host.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvanta::deployment {

inline constexpr std::string_view kProductName = "Velmora Zelmar";
inline constexpr std::string_view kIdentifier = "com.orvanta.desktop";
inline constexpr std::string_view kVersion = "0.1.3";
inline constexpr std::string_view kUserAgent = "Orvanta/0.1.3";

// Language models

/// NERITH_GATEWAY_URL, else the CMake setting ORVANTA_GATEWAY_URL; without a trailing "/".
/// The account service is at this address's origin.
std::string gateway_url();
inline constexpr std::string_view kSessionTokenPrefix = "zlm_";

// The agent

inline constexpr std::string_view kAstaMcpUrl = "https://asta-tools.allen.ai/mcp/v1";
inline constexpr std::string_view kAgentConfigSchemaUrl = "https://opencode.ai/config.json";

// Literature services

/// NERITH_CONTACT_EMAIL: the address announced to the services, so that they can reach whoever runs this copy.
std::optional<std::string> contact_email();
inline constexpr std::string_view kOpenAlexHost = "api.openalex.org";
inline constexpr std::string_view kCrossrefHost = "api.crossref.org";
inline constexpr std::string_view kSemanticScholarHost = "api.semanticscholar.org";
inline constexpr std::string_view kArxivApiHost = "export.arxiv.org";
inline constexpr std::string_view kArxivHost = "arxiv.org";
inline constexpr std::string_view kAr5ivHost = "ar5iv.labs.arxiv.org";
inline constexpr std::string_view kDblpHost = "dblp.org";
inline constexpr std::string_view kEuropePmcApiHost = "www.ebi.ac.uk";
inline constexpr std::string_view kEuropePmcHost = "europepmc.org";
inline constexpr std::string_view kPubMedApiHost = "eutils.ncbi.nlm.nih.gov";
inline constexpr std::string_view kPubMedHost = "pubmed.ncbi.nlm.nih.gov";
inline constexpr std::string_view kPmcHost = "pmc.ncbi.nlm.nih.gov";
inline constexpr std::string_view kInspireHost = "inspirehep.net";
inline constexpr std::string_view kUnpaywallHost = "api.unpaywall.org";
inline constexpr std::string_view kDataCiteHost = "api.datacite.org";
inline constexpr std::string_view kZenodoHost = "zenodo.org";
inline constexpr std::string_view kDoiHost = "doi.org";
inline constexpr std::string_view kOldDoiHost = "dx.doi.org";

}  // namespace orvanta::deployment
