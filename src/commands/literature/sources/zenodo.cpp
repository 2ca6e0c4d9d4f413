/*
 * Finds the PDFs of a Zenodo deposit in two requests that depend on each other: DataCite's
 * registration of the DOI yields a record number, and Zenodo's record of that number lists the
 * files. A DOI with another prefix ends the work before the first request, while a registration
 * without a usable number is an error. Addresses taken from either reply count only when they are
 * https on Zenodo's host.
 */
#include "commands/literature/sources/zenodo.h"

#include "base/deployment.h"
#include "commands/literature/sources/records.h"
#include "commands/paper/identifiers.h"

namespace orvanta::literature {
namespace {

constexpr std::string_view kDoiPrefix = "10.5281/zenodo.";
const RequestOptions kOptions{.timeout = 12s};

// The whole rest of the text is taken as the number, so "/records/1234" after "/records/" gives
// 1234. Text without the prefix gives nothing.
std::optional<uint64_t> number_after(std::string_view prefix, std::string_view text) {
  return parse_number<uint64_t>(strip_prefix(text, prefix).value_or(""));
}

// The registered page is tried first, as it names a record directly. Otherwise the first related
// DOI of the form "10.5281/zenodo.1234" that is marked HasVersion decides; other relations, such
// as citations, are passed over.
std::optional<uint64_t> record_number(const Json& attributes) {
  if (const auto page = Url::try_parse(attributes["url"].text()); page && is_zenodo_https_url(*page)) {
    // Both spellings are needed: "/record/" is no prefix of "/records/1234".
    for (std::string_view prefix : {"/record/", "/records/"}) {
      if (const auto number = number_after(prefix, page->path)) return number;
    }
  }
  // A DOI that stands for all versions of a deposit names them as relations.
  for (const Json& relation : attributes["relatedIdentifiers"].items()) {
    const auto number =
        number_after(kDoiPrefix, paper::normalize_doi(relation["relatedIdentifier"].text()).value_or(""));
    if (number && relation["relationType"].text() == "HasVersion") return number;
  }
  return std::nullopt;
}

// An explicit content link wins. Otherwise "/content" is added to the self link once:
// "files/a.pdf/" gives "files/a.pdf/content", and a link that already ends so is left as it is.
std::string content_address(const Json& links) {
  if (links.contains("content")) return links["content"].text();
  const std::string& self = links["self"].text();
  const std::string stem(trim_end(self, "/"));
  return stem.ends_with("/content") ? self : stem + "/content";
}

std::optional<paper::FulltextCandidate> zenodo_file_to_candidate(const Json& file) {
  // File entries come in two shapes, with key or filename and with type or mimetype, so each
  // member is chosen separately.
  const Json& name = file["key"].is_string() ? file["key"] : file["filename"];
  const Json& type = file.contains("type") ? file["type"] : file["mimetype"];
  // Either sign is enough, so a PDF listed under a generic type is still found by its name.
  const bool is_pdf =
      equals_ignore_ascii_case(type.text(), "application/pdf") || ascii_lower(name.text()).ends_with(".pdf");
  const auto url = Url::try_parse(content_address(file["links"]));
  if (!name.is_string() || !is_pdf || !url || !is_zenodo_https_url(*url)) return std::nullopt;
  return paper::FulltextCandidate{url->text, name.text(), "Zenodo", file["size"].as_uint()};
}

}  // namespace

bool is_zenodo_doi(std::string_view doi) { return paper::normalize_doi(doi).value_or("").starts_with(kDoiPrefix); }

// The host must match exactly; a subdomain does not count.
bool is_zenodo_https_url(const Url& url) { return url.scheme == "https" && url.host == deployment::kZenodoHost; }

std::vector<paper::FulltextCandidate> lookup_zenodo_files(const LiteratureClient& client, std::string_view doi) {
  if (!is_zenodo_doi(doi)) return {};
  // The normalised DOI has a value here, because is_zenodo_doi has just found the prefix in it.
  const Json registration = client.get_json(
      service_url(deployment::kDataCiteHost, "/dois/{}", percent_encode(*paper::normalize_doi(doi))),
      {"DataCite DOI lookup failed: ", "DataCite DOI lookup returned HTTP ", "Invalid DataCite response: "}, kOptions);
  const auto number = record_number(registration["data"]["attributes"]);
  if (!number) fail("DataCite record does not resolve to a supported Zenodo record");

  const Json record = client.get_json(
      service_url(deployment::kZenodoHost, "/api/records/{}", *number),
      {"Zenodo record lookup failed: ", "Zenodo record lookup returned HTTP ", "Invalid Zenodo response: "}, kOptions);
  std::vector<paper::FulltextCandidate> candidates;
  for (const Json& file : record["files"].items()) {
    if (auto candidate = zenodo_file_to_candidate(file))
      paper::push_candidate_unique(candidates, std::move(*candidate));
    // Counts the candidates kept, not the files seen, so files that are no PDF do not use up the
    // bound.
    if (candidates.size() == kMaxRecordsPerReply) break;
  }
  return candidates;
}

}  // namespace orvanta::literature
