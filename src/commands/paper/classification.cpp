/*
 * Sorts papers by matching lower-cased titles, venues and entry types against fixed lists of
 * words. `classify_publication_type` asks its questions in order and the first answer wins:
 * preprint venue, review title, entry type, other venue, arXiv id. Moving a step therefore changes
 * the result for papers that fit several. The retraction check stands apart and looks only at how
 * a title begins.
 */
#include "commands/paper/classification.h"

#include <re2/re2.h>

#include "base/text.h"

namespace orvanta::paper {
namespace {

// Compared with a lowered title, so entries must be in lower case. "[retracted" has no closing
// bracket so that it also fits "[Retracted article]".
constexpr std::string_view kRetractionPrefixes[] = {"retracted:", "retracted article:", "[retracted",
                                                    "withdrawn:", "【撤稿】"};
constexpr std::string_view kReviewMarkers[] = {
    "systematic review", "scoping review", "literature review", "meta-analysis", "a survey",
    ": survey",          "综述",           "系统评价"};
constexpr std::string_view kPreprintServers[] = {"biorxiv", "medrxiv",         "chemrxiv",
                                                 "ssrn",    "research square", "preprint"};
constexpr std::pair<std::string_view, std::string_view> kTypeOfEntry[] = {{"book", "book"},
                                                                          {"inbook", "book"},
                                                                          {"incollection", "book"},
                                                                          {"thesis", "thesis"},
                                                                          {"phdthesis", "thesis"},
                                                                          {"mastersthesis", "thesis"},
                                                                          {"conference", "conference"},
                                                                          {"proceedings", "conference"},
                                                                          {"inproceedings", "conference"}};

/// Acronyms count as whole words only: "Machine Learning" is not CHI.
bool is_conference_venue(std::string_view venue) {
  // The words in the first line match anywhere, even inside longer words. The acronyms need a
  // non-letter or the end of the text on both sides, so "ICML2020" counts.
  static const RE2 markers(
      R"(proceedings|conference|symposium|workshop|)"
      R"((?:^|\PL)(?:neurips|icml|iclr|cvpr|iccv|eccv|acl|emnlp|aaai|ijcai|sigir|kdd|www|chi)(?:\PL|$))");
  return RE2::PartialMatch(to_lower(venue), markers);
}

}  // namespace

bool has_retraction_marker(std::string_view title) {
  return starts_with_any(to_lower(trim(title)), kRetractionPrefixes);
}

bool has_review_marker(std::string_view title) { return contains_any(to_lower(title), kReviewMarkers); }

namespace {

bool is_preprint_venue(std::string_view venue) {
  const std::string lower = to_lower(trim(venue));
  // "corr" must be the whole venue, as it also begins words such as "correspondence".
  return lower == "corr" || lower.starts_with("arxiv") || contains_any(lower, kPreprintServers);
}

}  // namespace

std::optional<std::string> classify_publication_type(const NerithPaper& paper) {
  const bool has_venue = !is_blank(paper.venue);
  // Comes before the review test, so a survey on a preprint server stays a preprint.
  if (is_preprint_venue(paper.venue)) return "preprint";
  if (has_venue && has_review_marker(paper.title)) return "review";

  const std::string entry_type = to_lower(trim(paper.entry_type.value_or("")));
  if (const auto type = look_up(kTypeOfEntry, entry_type)) return std::string(*type);
  // An entry type of "article" outweighs the venue's wording: a journal named "Proceedings of ..."
  // stays a journal.
  if (has_venue) return entry_type != "article" && is_conference_venue(paper.venue) ? "conference" : "journal";
  // The arXiv id counts only without a venue, because a published paper may have one too.
  if (non_blank(paper.arxiv_id)) return "preprint";
  return std::nullopt;
}

}  // namespace orvanta::paper
