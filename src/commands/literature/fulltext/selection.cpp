// Chooses the lines of a long full text that a reader with a question and a budget should see.
#include <utility>

#include "base/text.h"
#include "commands/literature/fulltext/plain_text.h"
#include "commands/paper/references.h"

namespace orvanta::literature {
namespace {

using Terms = std::vector<std::string>;

constexpr size_t kMaxTerms = 24;
constexpr size_t kMinHeadChars = 400;
constexpr std::string_view kStopWords[] = {"the",     "and",   "for",   "with",  "from",  "that", "this",  "are",
                                           "was",     "were",  "into",  "have",  "has",   "what", "how",   "why",
                                           "when",    "where", "which", "paper", "study", "show", "using", "based",
                                           "between", "their", "about", "also",  "more",  "than"};
// Stand in for a query that yields no usable term. They are matched as substrings, so "result"
// also finds "results".
const Terms kDefaultTerms = {"method", "experiment", "result",     "ablation",
                             "table",  "limitation", "conclusion", "baseline"};
constexpr std::string_view kSectionWords[] = {"experiment", "result",     "evaluation", "ablation", "method",
                                              "limitation", "discussion", "conclusion", "table"};
constexpr std::string_view kResultMarkers[] = {"%", "±", "p <", "p=", "table ", "fig"};

/// ASCII words, and the pairs of neighbouring Chinese characters.
Terms extract_query_terms(std::string_view query) {
  // A query "the GPT4 模型库" gives "gpt4", "模型" and "型库": "the" is a stop word, and three
  // neighbouring characters make two overlapping pairs.
  Terms terms;
  const auto add = [&](std::string term) {
    // The size is in bytes, so this drops single letters and digits as well as the empty word that
    // add receives between two separators. Repeats are dropped too, which lets count_terms count
    // distinct terms.
    const bool usable = term.size() >= 2 && !is_one_of(term, kStopWords) && !is_one_of(term, terms);
    if (usable && terms.size() < kMaxTerms) terms.push_back(std::move(term));
  };
  std::string word;
  char32_t previous = 0;
  for (char32_t c : to_chars(query)) {
    if (is_ascii_alnum(c)) {
      word += ascii_lower(static_cast<char>(c));
    } else {
      add(std::exchange(word, {}));
    }
    if (paper::is_cjk(c) && paper::is_cjk(previous)) add(from_chars(std::u32string{previous, c}));
    previous = c;
  }
  // A word that ends the query has no separator after it to flush it. Without this call a query of
  // one English word would fall back to the default terms.
  add(word);
  return terms.empty() ? kDefaultTerms : terms;
}

// Counts how many terms occur, not how often: a line that names one term three times still counts
// 1. The text must already be in lower case, as the terms are.
int count_terms(std::string_view lower_text, const Terms& terms) {
  return static_cast<int>(
      std::ranges::count_if(terms, [&](const std::string& term) { return contains(lower_text, term); }));
}

int heading_points(std::string_view lower_heading, const Terms& terms) {
  return 2 * count_terms(lower_heading, terms) + (contains_any(lower_heading, kSectionWords) ? 1 : 0);
}

// A digit is what makes a line look like a result. With the term "bert", the table row "bert |
// 91.2 |" gets 4 + 3 = 7; a row separator is tested first, so the points for a marker are never
// added on top.
int line_points(std::string_view lower_line, const Terms& terms) {
  const int points = 4 * count_terms(lower_line, terms);
  if (std::ranges::none_of(lower_line, is_ascii_digit)) return points;
  if (contains(lower_line, " | ")) return points + 3;
  return points + (contains_any(lower_line, kResultMarkers) ? 2 : 0);
}

// The text is a view into the full text, which must therefore stay unchanged while lines are in
// use. The section is an index and not a pointer, because the vector still grows while it is being
// filled.
struct Line {
  std::string_view text;
  size_t chars;
  bool is_heading;
  /// The heading above a line that is none itself.
  std::optional<size_t> section;
  int score = 0;
  bool taken = false;
};

// Every line inherits the points of the heading above it, so a plain sentence in a matching
// section can outrank a lone match elsewhere. Lines before the first heading have only their own
// points, and headings keep a score of 0.
std::vector<Line> score_lines(std::string_view text, const Terms& terms) {
  std::vector<Line> lines;
  std::optional<size_t> section;
  int section_points = 0;
  for (std::string_view raw : split_lines(text)) {
    const std::string lower = ascii_lower(trim(raw));
    const auto heading = strip_prefix(lower, kHeadingMark);
    Line& line = lines.emplace_back(Line{raw, char_count(raw), heading.has_value()});
    if (heading) {
      section = lines.size() - 1;
      section_points = heading_points(*heading, terms);
    } else {
      line.section = section;
      line.score = section_points + line_points(lower, terms);
    }
  }
  return lines;
}

// Marks lines as taken while total_ holds the length of the text they will make when joined, line
// breaks included. take_head has to run before fill, which then spends what is left of the larger
// budget on lines not yet taken.
class Selection {
 public:
  explicit Selection(std::vector<Line> lines) : lines_(std::move(lines)) {}

  /// Up to `budget`, or to the first section after the abstract once half of it is used.
  void take_head(size_t budget) {
    for (Line& line : lines_) {
      const bool opens_section =
          line.is_heading && &line != &lines_.front() && !contains(ascii_lower(line.text), "abstract");
      if (opens_section && total_ >= budget / 2) return;
      // Stops instead of skipping, so that the head is an unbroken stretch from the start of the
      // paper.
      if (total_with(total_, line) > budget) return;
      take(line);
    }
  }

  void fill(size_t budget) {
    std::vector<Line*> candidates;
    for (Line& line : lines_) {
      if (!line.taken && !line.is_heading && !is_blank(line.text)) candidates.push_back(&line);
    }
    // The stable sort leaves lines with equal scores in the order of the paper, so the earlier one
    // gets the space first.
    std::ranges::stable_sort(candidates, std::greater{}, &Line::score);
    for (Line* line : candidates) {
      Line* heading = line->section && !lines_[*line->section].taken ? &lines_[*line->section] : nullptr;
      // The line is charged together with its heading if that is not taken yet, so no line appears
      // without its section. One that does not fit is passed over, since a shorter one further
      // down may still fit.
      if (total_with(heading ? total_with(total_, *heading) : total_, *line) > budget) continue;
      if (heading) take(*heading);
      take(*line);
    }
  }

  const std::vector<Line>& lines() const { return lines_; }
  bool is_empty() const { return total_ == 0; }

 private:
  // The extra 1 is the line break before every line but the first: lines of 10 and 5 characters
  // make 16.
  static size_t total_with(size_t total, const Line& line) { return total + line.chars + (total > 0 ? 1 : 0); }

  void take(Line& line) {
    total_ = total_with(total_, line);
    // An empty line at the very start costs nothing, so it must not add a line break either.
    line.taken = total_ > 0;
  }

  std::vector<Line> lines_;
  size_t total_ = 0;
};

}  // namespace

PlainFulltext select_fulltext_sections(PlainFulltext fulltext, std::string_view query, size_t max_chars) {
  if (max_chars == 0 || char_count(fulltext.text) <= max_chars) return fulltext;
  Selection selection(score_lines(fulltext.text, extract_query_terms(query)));
  // The head gets a fifth of the budget but at least 400 characters, and never more than the
  // whole: 5000 gives 1000, 1000 gives 400, and 300 gives 300.
  selection.take_head(std::min(max_chars, std::max(max_chars / 5, kMinHeadChars)));
  selection.fill(max_chars);

  // The headings of the whole paper are kept, also those whose sections are cut. The text is not
  // moved out, because the selected lines still point into it.
  PlainFulltext selected{.headings = std::move(fulltext.headings), .truncated = true};
  // Happens when no line with text fits the budget, for example when the text is one long line. It
  // is then cut in mid-line, and the anchors are shortened to the lines that remain.
  if (selection.is_empty()) {
    selected.text = first_chars(fulltext.text, max_chars);
    selected.line_anchors = std::move(fulltext.line_anchors);
    keep_first(selected.line_anchors, split_lines(selected.text).size());
    return selected;
  }
  for (size_t i = 0; i < selection.lines().size(); ++i) {
    if (!selection.lines()[i].taken) continue;
    selected.text.append(selected.text.empty() ? "" : "\n").append(selection.lines()[i].text);
    // Anchors run parallel to the lines, so the same index picks both; for a source without
    // anchors the list simply stays empty.
    if (i < fulltext.line_anchors.size()) selected.line_anchors.push_back(fulltext.line_anchors[i]);
  }
  return selected;
}

}  // namespace orvanta::literature
