// The application's identity, and every address and value that a deployment chooses. No other file names a host.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::deployment {

inline constexpr std::string_view kProductName = "Velmora Zelmar";
inline constexpr std::string_view kIdentifier = "com.orvanta.desktop";
inline constexpr std::string_view kVersion = "0.1.3";
inline constexpr std::string_view kUserAgent = "Orvanta/0.1.3";

// The window

inline constexpr std::string_view kUrlScheme = "orvanta-desk";
inline constexpr std::string_view kDevelopmentServer = "http://localhost:3000";
/// The CMake setting ORVANTA_FIGURE_PACKAGE_INDEX: where the page's figure worker fetches numpy, SciPy, pandas and
/// Matplotlib, each checked against the lock file of the runtime that the page carries. The page's build has the same.
std::string_view figure_package_index();
/// The only outside places that the page may load scripts and images from.
inline constexpr std::string_view kScriptPackagesOrigin = "https://cdn.jsdelivr.net";
inline constexpr std::string_view kOutsideImageSources =
    "https://*.githubusercontent.com https://arxiv.org https://*.arxiv.org";

// Paper library

/// The JSON-RPC endpoint that the Better BibTeX add-on serves inside a running Zotero.
inline constexpr std::string_view kBetterBibtexUrl = "http://127.0.0.1:23119/better-bibtex/json-rpc";

// Language models

/// NERITH_GATEWAY_URL, else the CMake setting ORVANTA_GATEWAY_URL; without a trailing "/".
/// The account service is at this address's origin.
std::string gateway_url();
inline constexpr std::string_view kSessionTokenPrefix = "zlm_";

// Version control

inline constexpr char kGitHubHost[] = "github.com";
inline constexpr std::string_view kGitHubRawHost = "raw.githubusercontent.com";

// The agent

/// What the agent sends as its key where there is none, since it must send one.
inline constexpr std::string_view kPlaceholderApiKey = "snnhgw-cbkog-hc-fnw";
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
inline constexpr std::string_view kAcmDoiHost = "doi.acm.org";

// Slide images

/// Sent by every request of the image features but those to the image gateway itself.
inline constexpr std::string_view kImageUserAgent = "Orvanta/0.1.3 (Velmora Zelmar; local-zelmar-ppt-tool)";
/// A gateway address with this host speaks the Gemini protocol when the model is a Gemini one.
inline constexpr std::string_view kGeminiApiHost = "generativelanguage.googleapis.com";
/// A gateway address with this host returns pictures through chat completions.
inline constexpr std::string_view kOpenRouterHost = "openrouter.ai";
inline constexpr std::string_view kWikimediaCommonsHost = "commons.wikimedia.org";
inline constexpr std::string_view kUnsplashApiHost = "api.unsplash.com";
inline constexpr std::string_view kUnsplashHome = "https://unsplash.com";
inline constexpr std::string_view kPexelsApiHost = "api.pexels.com";
inline constexpr std::string_view kPexelsHome = "https://www.pexels.com";

// Python tool packs and PDF translation

struct PackageIndex {
  std::string_view name;
  std::string url;
};
/// The simple-repository indexes that domain packs install from, in the order tried. NERITH_PACK_INDEX_TSINGHUA and
/// NERITH_PACK_INDEX_PYPI replace the addresses.
std::vector<PackageIndex> package_indexes();
/// What the translator runs from: NERITH_TRANSLATOR_PACKAGE, else the pinned release.
std::string translator_package();

// TeX distributions

inline constexpr std::string_view kTexReleaseHosts[] = {"yihui.org",
                                                        "miktex.org",
                                                        "tug.org",
                                                        "www.tug.org",
                                                        "ctan.org",
                                                        "www.ctan.org",
                                                        "brew.sh",
                                                        "github.com",
                                                        "objects.githubusercontent.com",
                                                        "release-assets.githubusercontent.com",
                                                        "github-releases.githubusercontent.com"};
inline constexpr std::string_view kTectonicPage = "https://github.com/tectonic-typesetting/tectonic/releases";
inline constexpr std::string_view kTinyTexPage = "https://yihui.org/tinytex/";
inline constexpr std::string_view kMiktexPage = "https://miktex.org/download";
inline constexpr std::string_view kTexLivePage = "https://www.tug.org/texlive/acquire-netinstall.html";
inline constexpr std::string_view kTectonicArchiveUrl =
    "https://github.com/tectonic-typesetting/tectonic/releases/download/tectonic%400.15.0/"
    "tectonic-0.15.0-x86_64-unknown-linux-musl.tar.gz";
inline constexpr std::string_view kTectonicArchiveSha256 =
    "dfb82876f2986862996e564fa507a9e576e0c1e3bee63c2c1bd677c2543e6407";
inline constexpr std::string_view kTinyTexInstallerUrl = "https://yihui.org/tinytex/install-bin-unix.sh";
/// The digest of the script as the deployment reviewed it. While it is empty, TinyTeX is installed by hand.
inline constexpr std::string_view kTinyTexInstallerSha256 = "";

// Figure icons

/// The listing service of the open icon collection, and the account that holds its repository; files come from the
/// raw-file host above.
inline constexpr std::string_view kIconIndexApiHost = "api.github.com";
inline constexpr std::string_view kIconRepositoryOwner = "duerrsimon";
inline constexpr std::string_view kIconRepository = "bioicons";

// Writing templates. Their own addresses are in resources/templates/catalogue.json.

inline constexpr std::string_view kTemplateHosts[] = {
    "github.com",    "codeload.github.com",         "raw.githubusercontent.com", "release-assets.githubusercontent.com",
    "media.icml.cc", "mirrors.tuna.tsinghua.edu.cn"};

}  // namespace orvanta::deployment
