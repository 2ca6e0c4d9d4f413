/*
 * Collects addresses from which a paper's PDF may be had, without downloading the PDFs.
 * resolve_open_access_pdf begins with the candidates the caller knows, adds the metadata's
 * addresses and arXiv's, and then looks the DOI up at Zenodo or Unpaywall. That lookup comes last,
 * so when it fails with an Error the candidates gathered before are still returned, with a notice
 * beside them.
 */
#include "commands/literature/fulltext/pdf_candidates.h"

#include "base/deployment.h"
#include "base/text.h"
#include "commands/literature/sources/sources.h"
#include "commands/literature/sources/zenodo.h"
#include "commands/paper/arxiv.h"
#include "commands/paper/identifiers.h"

namespace orvanta::literature {
namespace {

std::optional<Url> plain_web_address(std::string_view address) {
  auto url = Url::try_parse(address);
  // Addresses that carry a user name or password are refused, as are those that do not lead to the
  // web.
  if (!url || !url->is_web() || url->has_credentials) return std::nullopt;
  return url;
}

/// Zenodo puts "/content" after a file's name.
std::string file_name_in(const Url& url) {
  // For a path ending in "/files/a.pdf/content" this gives "a.pdf"; for one that ends in "/" it
  // gives an empty name.
  return std::string(split(strip_suffix(url.path, "/content").value_or(url.path), "/").back());
}

/// For an address that is said to lead to a PDF.
std::optional<paper::FulltextCandidate> candidate_from_url(std::string_view address, std::string source) {
  const auto url = plain_web_address(address);
  if (!url) return std::nullopt;
  const std::string name = file_name_in(*url);
  // The address is accepted whatever its name. One ending in "/download/123" is merely given the
  // file name "paper.pdf".
  return paper::FulltextCandidate{url->text, ascii_lower(name).ends_with(".pdf") ? name : "paper.pdf",
                                  std::move(source)};
}

/// For an address that counts only when it looks like a PDF's.
std::optional<paper::FulltextCandidate> candidate_from_pdf_link(std::string_view address, std::string source) {
  const auto url = plain_web_address(address);
  if (!url) return std::nullopt;
  const std::string path = ascii_lower(url->path);
  // An arXiv PDF address need not end in ".pdf", and a Zenodo one may end in "/content", so these
  // two are told by host and path. The path was put in lower case, so ".PDF" passes as well.
  const bool on_arxiv = url->host == deployment::kArxivHost && path.starts_with("/pdf/");
  const bool on_zenodo = is_zenodo_https_url(*url) && contains(path, "/files/") && path.ends_with(".pdf/content");
  if (!on_arxiv && !on_zenodo && !path.ends_with(".pdf")) return std::nullopt;
  return paper::FulltextCandidate{url->text, non_blank(file_name_in(*url)).value_or("paper.pdf"), std::move(source)};
}

std::vector<paper::FulltextCandidate> look_up_copies(const LiteratureClient& client, const std::string& doi) {
  // A Zenodo DOI is answered by Zenodo alone; Unpaywall is not asked.
  if (is_zenodo_doi(doi)) return lookup_zenodo_files(client, doi);
  std::vector<paper::FulltextCandidate> copies;
  for (const paper::NerithPaper& paper : search_unpaywall(client, {.text = doi})) {
    if (auto copy = candidate_from_url(paper.pdf_url.value_or(""), "Unpaywall")) copies.push_back(std::move(*copy));
  }
  return copies;
}

}  // namespace

OpenAccessPdfs resolve_open_access_pdf(LiteratureState& state, const std::optional<std::string>& doi,
                                       const std::optional<std::string>& arxiv_id,
                                       const std::optional<std::string>& source_url,
                                       const std::optional<std::string>& pdf_url,
                                       std::optional<std::vector<paper::FulltextCandidate>> known) {
  OpenAccessPdfs result;
  // These come first and are taken as they are, without the checks that the addresses below go
  // through.
  if (known) result.candidates = std::move(*known);
  // Takes an optional so that an address the helpers refused is passed over quietly.
  const auto add = [&](std::optional<paper::FulltextCandidate> candidate) {
    if (candidate) paper::push_candidate_unique(result.candidates, std::move(*candidate));
  };
  if (pdf_url) add(candidate_from_url(*pdf_url, "Metadata PDF URL"));
  // A source address may be a landing page, so unlike the PDF address above it must look like a
  // PDF's.
  if (source_url) add(candidate_from_pdf_link(*source_url, "Metadata"));
  if (const auto id = paper::normalize_arxiv_id(arxiv_id.value_or("")))
    add(candidate_from_pdf_link(paper::arxiv_link("pdf", *id), "arXiv"));

  const auto bare_doi = paper::normalize_doi(doi.value_or(""));
  // Without a usable DOI there is nothing to look up, and no service is contacted.
  if (!bare_doi) return result;
  try {
    // The lookup finishes before the first copy is added, so an exception from it leaves the
    // earlier candidates untouched.
    std::ranges::for_each(look_up_copies(LiteratureClient(state), *bare_doi), add);
  } catch (const Cancelled&) {
    // Handled ahead of the other errors so that a cancelled command ends here instead of returning
    // a notice.
    throw;
  } catch (const ServiceUnreachable& error) {
    // Without an answer nobody knows whether an open copy exists.
    result.notices.emplace_back(kNoServiceReached);
    // The fixed notice goes in first and the error's own message follows as a second entry,
    // whereas other errors leave just their message.
    result.notices.emplace_back(error.what());
  } catch (const Error& error) {
    result.notices.emplace_back(error.what());
  }
  return result;
}

}  // namespace orvanta::literature
