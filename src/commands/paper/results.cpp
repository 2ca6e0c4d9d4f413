/*
 * Folds a list of paper records into one record per paper. merge_paper_results hands the records
 * in order to a Merger, which looks each one up by DOI, arXiv id and title key, joins earlier
 * slots that the new record shows to be the same paper, and then either completes a slot or opens
 * a new one. Slots are never erased, because the indexes hold slot numbers; an absorbed slot stays
 * behind as an emptied shell that points to its parent. The free functions at the end filter and
 * append plain lists and share no state with the merger.
 */
#include "commands/paper/results.h"

#include <unordered_map>

#include "base/text.h"
#include "commands/paper/identifiers.h"
#include "commands/paper/references.h"

namespace orvanta::paper {
namespace {

constexpr std::pair<std::string_view, int> kPublicationTypeRank[] = {{"preprint", 1}, {"book", 2},       {"thesis", 2},
                                                                     {"journal", 3},  {"conference", 3}, {"review", 4}};

// Here absent means without a value, so a field that holds a blank string is kept. The PDF address
// is therefore merged apart, with a test for blanks.
constexpr std::optional<std::string> NerithPaper::*kTakenWhenAbsent[] = {
    &NerithPaper::url,    &NerithPaper::doi,   &NerithPaper::arxiv_id, &NerithPaper::relation, &NerithPaper::entry_type,
    &NerithPaper::volume, &NerithPaper::issue, &NerithPaper::pages,    &NerithPaper::publisher};

int type_rank(const NerithPaper& paper) {
  // A missing or unlisted type ranks 0, so a listed one replaces it.
  return look_up(kPublicationTypeRank, paper.publication_type.value_or("")).value_or(0);
}

// Merging "a+b" with "b+c" gives "a+b+c". The list is split again for each part, so a repeat
// within `more` is dropped too.
void add_sources(std::string& sources, std::string_view more) {
  for (const std::string& part : split_trimmed(more, "+")) {
    if (!is_one_of(part, split(sources, "+"))) sources.append(sources.empty() ? "" : "+").append(part);
  }
}

void merge_paper_fields(NerithPaper& target, NerithPaper other) {
  if (target.abstract_text.size() < other.abstract_text.size()) target.abstract_text = std::move(other.abstract_text);
  if (!non_blank(target.pdf_url) && non_blank(other.pdf_url)) target.pdf_url = std::move(other.pdf_url);
  add_pdf_candidates(target, std::move(other.pdf_candidates));
  for (const auto field : kTakenWhenAbsent) {
    if (!(target.*field)) target.*field = std::move(other.*field);
  }
  if (target.title.empty()) target.title = std::move(other.title);
  if (target.venue.empty()) target.venue = std::move(other.venue);
  if (target.authors.empty()) target.authors = std::move(other.authors);
  if (!target.year) target.year = other.year;
  target.citation_count = std::max(target.citation_count, other.citation_count);
  target.is_retracted |= other.is_retracted;
  // Only a higher rank wins: a journal (3) replaces a preprint (1), but a conference (3) does not
  // replace a journal.
  if (type_rank(other) > type_rank(target)) target.publication_type = std::move(other.publication_type);
  add_sources(target.source, other.source);
  // Comes last, because the reference texts are built from fields that may just have been filled
  // in.
  fill_paper_references(target);
}

struct Identifiers {
  explicit Identifiers(const NerithPaper& paper)
      : doi(normalize_doi(paper.doi.value_or(""))), arxiv_id(normalize_arxiv_id(paper.arxiv_id.value_or(""))) {}

  std::optional<std::string> doi;
  std::optional<std::string> arxiv_id;
};

// An id missing on either side proves nothing: a record with only a DOI never conflicts with one
// that has only an arXiv id.
bool ids_conflict(const Identifiers& a, const Identifiers& b) {
  return (a.doi && b.doi && a.doi != b.doi) || (a.arxiv_id && b.arxiv_id && a.arxiv_id != b.arxiv_id);
}

/// A union-find over the papers seen so far, so that a late record can reveal two earlier ones to be the same paper.
class Merger {
 public:
  void add(NerithPaper paper) {
    const Identifiers ids(paper);
    const std::string title_key = normalize_title_key(paper.title);
    const std::vector<size_t> matches = find_matches(ids, title_key);
    if (!matches.empty()) join_into_first(matches);

    // Joining can give the front slot new ids, so they are compared with the record's once more.
    if (matches.empty() || ids_conflict(slots_[matches.front()].ids, ids)) {
      // The size before the push is the new slot's own number, which makes the slot its own parent
      // and so a root.
      slots_.push_back({std::move(paper), ids, slots_.size()});
      index(slots_.size() - 1, title_key);
    } else {
      complete(matches.front(), std::move(paper));
      // Runs after completion so that ids gained from the record, or from joined slots, lead here.
      // The key is the record's own, so one slot can be known under several titles.
      index(matches.front(), title_key);
    }
  }

  Papers finish() {
    Papers papers;
    for (size_t slot = 0; slot < slots_.size(); ++slot) {
      if (slots_[slot].parent == slot) papers.push_back(std::move(slots_[slot].paper));
    }
    return papers;
  }

 private:
  struct Slot {
    NerithPaper paper;
    Identifiers ids;
    size_t parent;  // Itself, until another slot absorbs it.
  };

  size_t root(size_t slot) const {
    while (slots_[slot].parent != slot) slot = slots_[slot].parent;
    return slot;
  }

  /// The matches by identifier, then those by title, each oldest first.
  std::vector<size_t> find_matches(const Identifiers& ids, const std::string& title_key) {
    std::vector<size_t> matches;
    // Indexes may still name an absorbed slot, so each hit is traced to its root first. Two hits
    // with one root count once.
    const auto accept = [&](size_t slot) {
      slot = root(slot);
      if (!is_one_of(slot, matches) && !ids_conflict(slots_[slot].ids, ids)) matches.push_back(slot);
    };
    if (ids.doi && doi_index_.contains(*ids.doi)) accept(doi_index_[*ids.doi]);
    if (ids.arxiv_id && arxiv_index_.contains(*ids.arxiv_id)) accept(arxiv_index_[*ids.arxiv_id]);
    std::ranges::sort(matches);

    const auto identifier_matches = std::ssize(matches);
    for (size_t slot : title_index_[title_key]) {
      accept(slot);
      // A bare title is too little evidence that two earlier papers are one.
      if (!ids.doi && !ids.arxiv_id && !matches.empty()) break;
    }
    // Sorts the title matches alone. Identifier matches stay in front, and the front slot is the
    // one that survives a join.
    std::sort(matches.begin() + identifier_matches, matches.end());
    return matches;
  }

  void join_into_first(const std::vector<size_t>& matches) {
    const size_t target = matches.front();
    for (size_t slot : matches) {
      // The target's ids grow as it absorbs slots, so each slot is tested against the current
      // ones. If the target has taken arXiv id A from one namesake, a later namesake with id B
      // stays separate.
      if (slot == target || ids_conflict(slots_[target].ids, slots_[slot].ids)) continue;
      slots_[slot].parent = target;
      complete(target, std::move(slots_[slot].paper));
    }
  }

  void complete(size_t slot, NerithPaper other) {
    merge_paper_fields(slots_[slot].paper, std::move(other));
    // The merge may have filled in a DOI or arXiv id, and later conflict tests read this cached
    // copy.
    slots_[slot].ids = Identifiers(slots_[slot].paper);
  }

  void index(size_t slot, const std::string& title_key) {
    const Identifiers& ids = slots_[slot].ids;
    if (ids.doi) doi_index_[*ids.doi] = slot;
    if (ids.arxiv_id) arxiv_index_[*ids.arxiv_id] = slot;
    if (title_key.empty()) return;
    std::vector<size_t>& namesakes = title_index_[title_key];
    // A namesake already absorbed into this slot leads here through its root. Papers with equal
    // titles but different ids each keep an entry.
    if (std::ranges::none_of(namesakes, [&](size_t known) { return root(known) == slot; })) namesakes.push_back(slot);
  }

  std::vector<Slot> slots_;
  std::unordered_map<std::string, size_t> doi_index_;
  std::unordered_map<std::string, size_t> arxiv_index_;
  std::unordered_map<std::string, std::vector<size_t>> title_index_;
};

}  // namespace

void filter_papers_by_year_and_oa(Papers& papers, YearRange years, bool only_oa_pdf) {
  std::erase_if(papers, [&](const NerithPaper& paper) {
    return !years.admits(paper.year) || (only_oa_pdf && !has_open_fulltext(paper));
  });
}

void append_papers(Papers& papers, Papers more) { std::ranges::move(more, std::back_inserter(papers)); }

Papers merge_paper_results(Papers papers) {
  Merger merger;
  for (NerithPaper& paper : papers) merger.add(std::move(paper));
  return merger.finish();
}

}  // namespace orvanta::paper
