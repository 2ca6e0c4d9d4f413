/*
 * Counts a log's warnings by kind and lists a limited selection of them with file and line.
 * WarningReader passes each line to SourceFiles first and then treats it either as a LaTeX or
 * package warning or as a typesetting one. Counting and listing are separate: `count` goes on for
 * the whole log, while `offer` drops duplicates and stops at 40, so the totals can exceed the
 * list. The page count comes from a second pass.
 */
#include "commands/latex/log/warnings.h"

#include "base/text.h"

namespace orvanta::latex {
namespace {

constexpr size_t kMaxWarnings = 40;
constexpr size_t kBoxTextChars = 180;
constexpr size_t kWarningTextChars = 200;
constexpr uint64_t kSmallOverfullListed = 5;
constexpr double kLargeOverfullPoints = 1.5;
constexpr size_t kUnderfullListed = 6;
constexpr uint64_t kMissingCharactersListed = 6;
constexpr size_t kLongestWrappedLine = 109;

std::optional<uint32_t> line_number_after_marker(std::string_view text) {
  for (std::string_view marker : {"at lines ", "at line ", "on input line "}) {
    const auto parts = split_once(text, marker);
    if (const auto number = parts ? leading_number(parts->second) : std::nullopt) return number;
  }
  return std::nullopt;
}

// "Overfull \hbox (12.3pt too wide)" gives 12.3, which is large. An amount that cannot be parsed
// is an empty optional, which compares below any number and so counts as not large.
bool is_large_overfull(std::string_view line) {
  const auto opened = split_once(line, "(");
  const auto amount = opened ? split_once(opened->second, "pt") : std::nullopt;
  return amount && parse_number<double>(trim(amount->first)) >= kLargeOverfullPoints;
}

bool is_latex_warning(std::string_view line) {
  return starts_with_any(
      line, {"LaTeX Warning:", "Package natbib Warning:", "Package biblatex Warning:", "Package hyperref Warning:"});
}

// Decides whether a wrapped warning goes on in the next line. That line must not start a message
// of its own and must hold one of the words that the later classification or line search looks
// for.
bool continues_warning(std::string_view warning, std::string_view next) {
  return warning.size() <= kLongestWrappedLine &&
         !starts_with_any(next, {"LaTeX ", "Package ", "Overfull ", "Underfull ", "!"}) &&
         contains_any(next, {"undefined", "input line", "multiply", "float"});
}

/// "Output written on main.pdf (12 pages, 34567 bytes)."
std::optional<uint32_t> read_page_count(std::string_view line) {
  const auto written = split_once(line, "Output written on ");
  if (!written || !contains(written->second, '(')) return std::nullopt;
  // The last parenthesis is used because the file name may hold one too: "a(1).pdf (12 pages,
  // 34567 bytes)" gives 12.
  const std::string_view figures = written->second.substr(written->second.rfind('(') + 1);
  const auto pages = leading_number(trim_start(figures));
  // An empty optional is not greater than 0, so a missing number and zero pages both give nothing.
  return pages > 0u && contains(figures, "page") ? pages : std::nullopt;
}

class WarningReader {
 public:
  // Callable on a temporary only, since it moves the summary out and leaves the reader used up.
  LatexLogSummary read(const std::vector<std::string_view>& lines) && {
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::string_view line = lines[i];
      files_.read(line);
      if (!is_latex_warning(line)) {
        read_typesetting_warning(line);
      } else if (i + 1 < lines.size() && continues_warning(line, lines[i + 1])) {
        // The joined line must still reach the file tracking, as it may open or close parentheses.
        // Advancing `i` keeps it from being read again as a warning of its own.
        files_.read(lines[++i]);
        read_latex_warning(fmt::format("{} {}", line, lines[i]));
      } else {
        read_latex_warning(line);
      }
    }
    return std::move(summary_);
  }

 private:
  // Raises the total along with the counter and returns the new value, so the first warning of a
  // kind yields 1 and "<= 5" admits the first five.
  uint64_t count(uint64_t& counter) {
    ++summary_.total;
    return ++counter;
  }

  // True only if the warning was added; a full list and a duplicate both give false.
  bool offer(std::string_view text, std::optional<uint32_t> line) {
    LatexDiagnostic warning{files_.current(), line, std::string(text), "warning"};
    if (summary_.warnings.size() >= kMaxWarnings || is_one_of(warning, summary_.warnings)) return false;
    summary_.warnings.push_back(std::move(warning));
    return true;
  }

  bool offer_box(std::string_view line) {
    return offer(first_chars(line, kBoxTextChars), line_number_after_marker(line));
  }

  void read_typesetting_warning(std::string_view line) {
    if (line.starts_with("Overfull \\hbox")) {
      // The count stands on the left so that it runs for every such line. The first five are
      // offered whatever their size, later ones only from 1.5pt.
      if (count(summary_.overfull_hbox) <= kSmallOverfullListed || is_large_overfull(line)) offer_box(line);
    } else if (line.starts_with("Overfull \\vbox")) {
      count(summary_.overfull_vbox);
      offer_box(line);
    } else if (starts_with_any(line, {"Underfull \\hbox", "Underfull \\vbox"})) {
      count(summary_.underfull);
      // The bool adds 1 only when the line was really listed, so duplicates use up none of the six
      // places.
      if (underfull_listed_ < kUnderfullListed && contains(line, "badness 10000")) underfull_listed_ += offer_box(line);
    } else if (line.starts_with("Missing character:")) {
      // Here the limit goes by the count, so repeated lines do use up places. No line number is
      // looked for.
      if (count(summary_.missing_characters) <= kMissingCharactersListed) offer(first_chars(line, kBoxTextChars), {});
    }
  }

  // Expects lower-case text and returns the first kind that matches, so a message raises at most
  // one counter. Null means that it belongs to no counted kind.
  uint64_t* counter_for(std::string_view lower) {
    if (contains(lower, "undefined") && contains(lower, "reference")) return &summary_.undefined_refs;
    if (contains(lower, "undefined") && contains(lower, "citation")) return &summary_.undefined_citations;
    if (contains_any(lower, {"multiply defined", "multiply-defined"})) return &summary_.multiply_defined_labels;
    if (contains_any(lower, {"float too large", "float specifier changed"})) return &summary_.float_warnings;
    return nullptr;
  }

  void read_latex_warning(std::string_view message) {
    const std::string lower = ascii_lower(message);
    uint64_t* counter = counter_for(lower);
    if (counter) count(*counter);
    // Advice to rerun is listed without being counted; a warning that is neither is dropped. The
    // line number is sought in the whole message, so it is found even beyond the 200 characters
    // shown.
    if (counter || contains(lower, "rerun")) {
      offer(first_chars(message, kWarningTextChars), line_number_after_marker(message));
    }
  }

  LatexLogSummary summary_;
  SourceFiles files_;
  size_t underfull_listed_ = 0;
};

}  // namespace

LatexLogSummary summarize_latex_log_warnings(std::string_view log) {
  const std::vector<std::string_view> lines = trimmed_lines(log);
  LatexLogSummary summary = WarningReader().read(lines);
  for (std::string_view line : lines) {
    // Later matches overwrite earlier ones, so a log that holds several runs reports the pages of
    // the last.
    if (const auto pages = read_page_count(line)) summary.page_count = pages;
  }
  return summary;
}

}  // namespace orvanta::latex
