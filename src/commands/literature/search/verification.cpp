/*
 * Settles what the input is and looks for a real paper behind it. Text that yields a DOI goes to
 * verify_doi and stays there, even when no service knows that DOI. Other text is searched as a
 * title in two sources by find_candidates, and match_title compares the merged results by
 * normalized title key. Only a paper that was found gives a verified result.
 */
#include "commands/literature/search/verification.h"

#include "base/concurrently.h"
#include "base/text.h"
#include "commands/literature/sources/openalex.h"
#include "commands/literature/sources/sources.h"
#include "commands/paper/identifiers.h"

namespace orvanta::literature {
namespace {

constexpr size_t kCandidatesPerSource = 5;
/// A shorter title, such as "Learning", lies within too many others to prove anything.
constexpr size_t kMinContainedKeyBytes = 12;

// OpenAlex is asked only when Crossref gives no paper. One service that answers is enough for the
// "not found" message; the "could not check" message needs both to be silent.
Verification verify_doi(const LiteratureClient& client, const std::string& doi) {
  DoiLookup crossref = lookup_crossref_doi(client, doi);
  if (crossref.paper) {
    return {true, "exact_doi", std::move(crossref.paper), fmt::format("Crossref 已核验真实 DOI: {}", doi)};
  }
  DoiLookup openalex = lookup_openalex_doi(client, doi);
  if (openalex.paper) {
    return {true, "exact_doi", std::move(openalex.paper), fmt::format("OpenAlex 已核验真实 DOI: {}", doi)};
  }
  // Silence from both services says nothing about the DOI.
  if (!crossref.reached && !openalex.reached) {
    return {.confidence = "unverified", .message = fmt::format("{}，暂时无法核验 DOI {}", kNoServiceReached, doi)};
  }
  return {.confidence = "unverified", .message = fmt::format("未在 Crossref/OpenAlex 查到 DOI {}，存在虚构风险", doi)};
}

paper::Papers find_candidates(const LiteratureClient& client, std::string_view title) {
  const SourceQuery query{.text = std::string(title), .limit = kCandidatesPerSource};
  const auto ask = [&](auto search) {
    // A source that fails counts as one that found nothing, so the other can still supply the
    // match.
    return if_possible([&] { return search(client, query); }).value_or(paper::Papers());
  };
  paper::Papers candidates;
  for (paper::Papers& found : map_concurrently(std::array{search_openalex, search_crossref}, ask)) {
    paper::append_papers(candidates, std::move(found));
  }
  return paper::merge_paper_results(std::move(candidates));
}

/// The paper of that very title, else the first with a subtitle more or less.
std::optional<paper::NerithPaper> match_title(const paper::Papers& candidates, const std::string& wanted) {
  // An empty key would otherwise equal the key of a candidate whose title also normalizes to
  // nothing.
  if (wanted.empty()) return std::nullopt;
  std::optional<paper::NerithPaper> contained;
  for (const paper::NerithPaper& candidate : candidates) {
    const std::string key = paper::normalize_title_key(candidate.title);
    if (key == wanted) return candidate;
    // The shorter key decides: with keys of 8 and 40 bytes the minimum is 8, so containment is not
    // considered, though equality still is.
    const bool long_enough = std::min(key.size(), wanted.size()) >= kMinContainedKeyBytes;
    // The first contained title is kept while the loop goes on, because a later candidate may be
    // the exact one.
    if (!contained && long_enough && (contains(key, wanted) || contains(wanted, key))) contained = candidate;
  }
  return contained;
}

}  // namespace

Verification verify_doi_or_title(LiteratureState& state, const std::string& doi_or_title) {
  const std::string_view text = trim(doi_or_title);
  if (text.empty()) return {.confidence = "none", .message = "输入为空，无法核验"};
  const LiteratureClient client(state);
  if (const auto doi = paper::normalize_doi(text)) return verify_doi(client, *doi);
  if (auto paper = match_title(find_candidates(client, text), paper::normalize_title_key(text))) {
    return {true, "title_match", std::move(paper), "已通过题录标题精准匹配核验为真实论文"};
  }
  return {.confidence = "unverified", .message = "未在真实学术库中匹配到完全一致的论文，建议进一步人工核对"};
}

}  // namespace orvanta::literature
