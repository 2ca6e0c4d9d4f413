/*
 * Reads arXiv ids out of free text, addresses and DOIs, and builds addresses and DOIs from ids.
 * The link builders pass each id through `escape_path_id` but do not check its form.
 */
#include "commands/paper/arxiv.h"

#include <fmt/core.h>
#include <re2/re2.h>

#include "base/deployment.h"
#include "base/text.h"
#include "commands/paper/identifiers.h"

namespace orvanta::paper {
namespace {

constexpr std::string_view kDoiPrefix = "10.48550/arxiv.";

}  // namespace

std::optional<std::string> canonical_arxiv_id(std::string_view text) {
  // The input is trimmed and must match as a whole. Latin-1 mode lets `.*` run over bytes that are
  // not valid UTF-8 in a query or fragment.
  static const RE2 pattern(
      fmt::format(R"((?is)(?:(?:https?://(?:www\.)?)?{}/(?:abs|pdf|html)/|arxiv:)?\s*)"
                  R"((\d{{4}}\.\d{{4,5}}|[a-z-]+(?:\.[a-z-]+)?/\d{{7}})(?:v(\d+))?/*(?:\.pdf/*)?(?:[?#].*)?)",
                  RE2::QuoteMeta(deployment::kArxivHost)),
      RE2::Latin1);
  std::string base, version;
  if (!RE2::FullMatch(trim(text), pattern, &base, &version)) return std::nullopt;
  // An address ending in "/pdf/2401.12345v2.pdf" gives base "2401.12345" and version "2", hence
  // "2401.12345v2".
  return version.empty() ? base : base + "v" + version;
}

std::optional<std::string> arxiv_id_of_doi(const std::optional<std::string>& doi) {
  // The prefix is in lower case, so the DOI must have been lowered first, as `normalize_doi` does.
  return doi ? non_blank(strip_prefix(*doi, kDoiPrefix)) : std::nullopt;
}

std::string arxiv_doi(std::string_view id) { return std::string(kDoiPrefix).append(id); }

std::string arxiv_link(std::string_view view, std::string_view id) {
  return fmt::format("https://{}/{}/{}", deployment::kArxivHost, view, escape_path_id(id));
}

std::string ar5iv_link(std::string_view id) {
  return fmt::format("https://{}/html/{}", deployment::kAr5ivHost, escape_path_id(id));
}

bool is_arxiv_html_address(const Url& url) {
  return url.scheme == "https" && url.host == deployment::kArxivHost && url.path.starts_with("/html/");
}

std::string_view without_arxiv_label(std::string_view text) {
  return without_leading(without_leading(trim(text), "arXiv:"), "arxiv:");
}

}  // namespace orvanta::paper
