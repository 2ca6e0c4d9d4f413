/*
 * Scores a list of papers against the wordings of a query, using the list itself as the BM25
 * corpus. rank_papers tokenizes the wordings, lets Corpus match each of them against every paper
 * and keeps the best match per paper; score_of then adds the bonuses and reason_for puts the same
 * match into words. Term weights depend on the other papers in the list, so scores from different
 * lists are not comparable. The query and the papers must pass through the same tokenize_text, or
 * their terms would not meet.
 */
#include "commands/literature/search/ranking.h"

#include <cmath>
#include <unordered_set>

#include "base/text.h"
#include "commands/paper/references.h"

namespace orvanta::literature {
namespace {

// The usual BM25 parameters: the first sets how soon repeats of a term stop paying, the second how
// strongly a long text is held against a paper.
constexpr double kBm25K1 = 1.2;
constexpr double kBm25B = 0.75;
constexpr double kTitleWeight = 2.8;
// A term found in all of 10 papers has an idf of ln(0.5 / 10.5 + 1), about 0.05. The floor keeps
// such a term, often the topic itself, from counting for almost nothing.
constexpr double kIdfFloor = 0.25;
/// The share of the two fields' combined weight that counts as a perfect match.
constexpr double kMaximumFactor = (kTitleWeight + 1) * 0.72;
constexpr double kPhraseBonus = 0.22;
// Counted in UTF-8 bytes, so three Chinese characters, at three bytes each, are long enough.
constexpr size_t kMinPhraseBytes = 8;

const std::unordered_set<std::string_view> kStopWords = {
    "for", "the",   "and", "with",  "in",    "of",    "to",     "on",       "by",      "from",     "using",
    "via", "based", "an",  "as",    "is",    "are",   "be",     "or",       "at",      "that",     "this",
    "we",  "our",   "can", "paper", "study", "model", "method", "analysis", "results", "approach", "towards"};

// Adds the word whole and, when hyphenated, its parts: "graph-based" gives "graph-based" and
// "graph", while "based" falls to the stop words. Terms under two bytes are dropped, which also
// makes an empty word harmless.
void add_word(std::vector<std::string>& terms, std::string_view word) {
  const auto add = [&](std::string_view term) {
    if (term.size() >= 2 && !kStopWords.contains(term)) terms.emplace_back(term);
  };
  word = trim(word, "-");
  add(word);
  if (contains(word, '-')) std::ranges::for_each(split(word, "-"), add);
}

struct QueryVariantTerms {
  std::string phrase;
  std::vector<std::string> terms;
};

// Terms are made distinct, so a word repeated in the query does not weigh twice.
std::vector<QueryVariantTerms> prepare_query_variants(const std::vector<std::string>& variants) {
  std::vector<QueryVariantTerms> prepared;
  for (const std::string& text : variants) {
    QueryVariantTerms variant{to_lower(trim(text))};
    for (std::string& term : tokenize_text(variant.phrase)) {
      if (!is_one_of(term, variant.terms)) variant.terms.push_back(std::move(term));
    }
    // A wording without terms would leave Corpus::match with a maximum of 0 to divide by.
    if (!variant.terms.empty()) prepared.push_back(std::move(variant));
  }
  return prepared;
}

/// The terms of a title or an abstract.
struct Field {
  explicit Field(std::string_view text) : terms(tokenize_text(text)) {}

  // At least 1, so that the averages stay above zero even when no paper has an abstract.
  double length() const { return static_cast<double>(std::max<size_t>(terms.size(), 1)); }
  double frequency(const std::string& term) const { return static_cast<double>(std::ranges::count(terms, term)); }

  std::vector<std::string> terms;
};

// BM25's damping of repeats. At average length one occurrence gives 1, three give 6.6 / 4.2, about
// 1.57, and no number of them reaches 2.2. A longer text gets less for the same count, and a
// frequency of 0 gives 0.
double saturated(double frequency, double relative_length) {
  return (kBm25K1 + 1) * frequency / (kBm25K1 * (1 - kBm25B + kBm25B * relative_length) + frequency);
}

// While terms are being added, relevance is a raw sum; Corpus::match finally brings it to between
// 0 and 1.
struct Match {
  double relevance = 0;
  std::vector<std::string> title_hits;
  size_t abstract_only_hits = 0;
  bool phrase_hit = false;
};

/// The term statistics of one list of results.
class Corpus {
 public:
  // Keeps a reference, so the papers must outlive the corpus and stay unchanged. The list must not
  // be empty, since the averages divide by its size; rank_papers returns early in that case.
  explicit Corpus(const paper::Papers& papers) : papers_(papers) {
    for (const paper::NerithPaper& paper : papers) {
      average_title_ += titles_.emplace_back(paper.title).length();
      average_abstract_ += abstracts_.emplace_back(paper.abstract_text).length();
    }
    average_title_ /= count();
    average_abstract_ /= count();
  }

  /// One match for each paper.
  std::vector<Match> match(const QueryVariantTerms& variant) const {
    std::vector<Match> matches(papers_.size());
    double maximum = 0;
    for (const std::string& term : variant.terms) {
      const double weight = idf(term);
      // The yardstick grows with the same weight as the score. A lone term found once in title and
      // abstract, both of average length, scores 3.8 times its weight against 2.2 * 2.736, about
      // 6.02 times: a relevance of 0.63.
      maximum += (kBm25K1 + 1) * weight * kMaximumFactor;
      for (size_t i = 0; i < matches.size(); ++i) add_term(matches[i], i, term, weight);
    }
    for (size_t i = 0; i < matches.size(); ++i) {
      Match& match = matches[i];
      match.phrase_hit =
          variant.phrase.size() >= kMinPhraseBytes && contains(to_lower(papers_[i].title), variant.phrase);
      // The phrase bonus comes after the division and before the cap, so it lifts weak matches but
      // never takes relevance above 1.
      match.relevance = std::min(match.relevance / maximum + (match.phrase_hit ? kPhraseBonus : 0), 1.0);
    }
    return matches;
  }

 private:
  double count() const { return static_cast<double>(papers_.size()); }

  // Counts papers, not occurrences. In a list of 10, a term that one paper has weighs ln(9.5 / 1.5
  // + 1), about 1.99.
  double idf(const std::string& term) const {
    double having = 0;
    for (size_t i = 0; i < papers_.size(); ++i) {
      having += is_one_of(term, titles_[i].terms) || is_one_of(term, abstracts_[i].terms);
    }
    return std::max(std::log((count() - having + 0.5) / (having + 0.5) + 1), kIdfFloor);
  }

  // A term found in both fields adds to the score twice but is listed as a title hit only, so
  // reason_for does not report it again for the abstract.
  void add_term(Match& match, size_t paper, const std::string& term, double weight) const {
    const double in_title = titles_[paper].frequency(term);
    const double in_abstract = abstracts_[paper].frequency(term);
    if (in_title > 0) match.title_hits.push_back(term);
    if (in_title == 0 && in_abstract > 0) ++match.abstract_only_hits;
    match.relevance += weight * (kTitleWeight * saturated(in_title, titles_[paper].length() / average_title_) +
                                 saturated(in_abstract, abstracts_[paper].length() / average_abstract_));
  }

  const paper::Papers& papers_;
  std::vector<Field> titles_;
  std::vector<Field> abstracts_;
  double average_title_ = 0;
  double average_abstract_ = 0;
};

std::vector<Match> best_matches(const paper::Papers& papers, const std::vector<QueryVariantTerms>& variants) {
  const Corpus corpus(papers);
  std::vector<Match> best(papers.size());
  for (const QueryVariantTerms& variant : variants) {
    std::vector<Match> matches = corpus.match(variant);
    for (size_t i = 0; i < best.size(); ++i) {
      // The whole match is replaced, so the hits named in the reason belong to the wording that
      // set the score. On a tie the earlier wording stays.
      if (matches[i].relevance > best[i].relevance) best[i] = std::move(matches[i]);
    }
  }
  return best;
}

// An unknown year arrives as 0 and earns nothing, as does one after 2030; 2024 earns 0.045.
double recency_bonus(int32_t year) {
  if (year > 2030 || year < 2020) return 0;
  return year >= 2025 ? 0.065 : year >= 2023 ? 0.045 : 0.02;
}

double score_of(const paper::NerithPaper& paper, double relevance_points) {
  double score = relevance_points;
  // Logarithmic, so early citations count most: 100 of them give about 0.098, and from 4999 on the
  // full 0.18 is reached. Negative counts are taken as 0.
  score += 0.18 * std::min(std::log(std::max(paper.citation_count, 0) + 1.0) / std::log(5000.0), 1.0);
  score += recency_bonus(paper.year.value_or(0));
  if (paper.relation) score += 0.08;
  if (paper.abstract_text.size() >= 80) score += 0.02;
  if (paper::has_open_fulltext(paper)) score += 0.015;
  if (paper.is_retracted) score -= 0.25;
  return std::round(std::clamp(score, 0.05, 0.99) * 100) / 100;
}

// Takes its own copy of the match because it cuts the title hits to three. A phrase hit replaces
// the list of words.
std::string reason_for(const paper::NerithPaper& paper, Match match) {
  std::vector<std::string> parts;
  keep_first(match.title_hits, 3);
  if (match.phrase_hit) {
    parts.emplace_back("标题精确命中短语");
  } else if (!match.title_hits.empty()) {
    parts.push_back("标题命中 " + join(match.title_hits, "/"));
  }
  if (match.abstract_only_hits > 0) parts.push_back(fmt::format("摘要补命中 {} 词", match.abstract_only_hits));
  if (paper.relation) parts.push_back(*paper.relation);
  if (paper.citation_count >= 100) parts.push_back(fmt::format("高被引({})", paper.citation_count));
  // An empty year compares as less than any number, so the year is read only when there is one.
  if (paper.year >= 2025) parts.push_back(fmt::format("{}前沿", *paper.year));
  if (paper.is_retracted) parts.emplace_back("已撤稿降权");
  return join(parts, " · ");
}

template <class Key>
void sort_descending(std::vector<RankedPaper>& ranked, Key key) {
  std::ranges::stable_sort(ranked, std::greater{}, key);
}

}  // namespace

// Walks the text by character. A separator or a Chinese character ends the current word, and two
// adjacent Chinese characters form a term: "图神经 GNN" gives "图神", "神经" and "gnn". A Chinese
// character with no Chinese neighbour gives none.
std::vector<std::string> tokenize_text(std::string_view text) {
  const std::string lower = to_lower(text);
  const std::string_view view = lower;
  std::vector<std::string> terms;
  size_t word_start = 0;
  char32_t previous = 0;
  for (size_t position = 0; position < view.size();) {
    const size_t start = position;
    const char32_t c = next_char(view, position);
    if (paper::is_cjk(c) || !(is_alphanumeric(c) || c == '-')) {
      add_word(terms, view.substr(word_start, start - word_start));
      word_start = position;
    }
    if (paper::is_cjk(c) && paper::is_cjk(previous)) terms.push_back(from_chars(std::u32string{previous, c}));
    // Set for separators too, so that no pair forms across a space or a punctuation mark.
    previous = c;
  }
  add_word(terms, view.substr(word_start));
  return terms;
}

std::vector<RankedPaper> rank_papers(paper::Papers papers, const std::vector<std::string>& variants) {
  if (papers.empty()) return {};
  const std::vector<QueryVariantTerms> usable = prepare_query_variants(variants);
  std::vector<Match> matches = best_matches(papers, usable);
  std::vector<RankedPaper> ranked;
  for (size_t i = 0; i < papers.size(); ++i) {
    // Without a usable wording, such as one made only of stop words, every paper starts from 0.45
    // and the bonuses decide the order. Otherwise relevance brings at most 0.72.
    const double score = score_of(papers[i], usable.empty() ? 0.45 : 0.72 * matches[i].relevance);
    // The reason must be made before the next line moves the paper away.
    std::string reason = reason_for(papers[i], std::move(matches[i]));
    ranked.push_back({std::move(papers[i]), score, std::move(reason)});
  }
  sort_descending(ranked, [](const RankedPaper& hit) {
    return std::tuple(hit.score, hit.paper.citation_count, hit.paper.year.value_or(0));
  });
  return ranked;
}

void sort_ranked_papers(std::vector<RankedPaper>& ranked, std::string_view sort_by) {
  const std::string order = ascii_lower(trim(sort_by));
  if (order == "year" || order == "date" || order == "recent") {
    // A paper without a year sorts as year 0, hence last; papers of the same year go by score.
    sort_descending(ranked, [](const RankedPaper& hit) { return std::pair(hit.paper.year.value_or(0), hit.score); });
  } else if (order == "cited" || order == "citations") {
    sort_descending(ranked, [](const RankedPaper& hit) { return std::pair(hit.paper.citation_count, hit.score); });
  }
}

}  // namespace orvanta::literature
