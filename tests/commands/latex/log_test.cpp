/*
 * Feeds short made-up logs to the error parser and the warning summary, and raw text to the
 * helpers for console output. No engine runs and no file is read. TeX marks a file it opens with
 * `(` and its end with `)`, and the parsers follow these to name the file a message belongs to;
 * many cases exist because ordinary text contains parentheses too. The lists in a report are
 * bounded, while the totals of the summary count everything.
 */
#include <gmock/gmock.h>

#include "base/clock.h"
#include "commands/latex/compile/engine_pass.h"
#include "commands/latex/log/errors.h"
#include "commands/latex/log/warnings.h"
#include "commands/latex/toolchain.h"
#include "support/checks.h"

namespace orvanta::latex {
namespace {

using namespace testing;

/// `line` so many times, with its "{}" counting from 1.
std::string numbered(std::string_view line, int count) {
  std::string text;
  // The last line ends with a line break as well, which is why the tests add one to a summary
  // before comparing.
  for (int i = 1; i <= count; ++i) text += replace_all(line, "{}", std::to_string(i)) + '\n';
  return text;
}

TEST(LogErrors, ReadsEachFormWithItsPlace) {
  const std::string wide(150, 'a');
  // Some cases mark limits. `l.4` gives the place of `! Near`, but one empty line more, after `!
  // Far`, puts it out of reach. A line number too large to hold is dropped, and the message stays.
  // The same file, line and text are reported once, while another line makes a new entry. For an
  // error, a class file that is still open is named itself.
  const std::pair<std::string, std::string> cases[] = {
      {"./main.tex:12: Undefined control sequence.", "main.tex Line 12: Undefined control sequence."},
      {"Error: warning: \"chapters\\a b.tex:+5: Missing $.\r\n", "chapters/a b.tex Line 5: Missing $."},
      {"(./a.tex (/texmf/article.cls)\n! Bad\n\nthing.\nType H\nSee the manual\nl.12 \\foo\nrest",
       "a.tex Line 12: Bad thing."},
      {"(./a.tex (/texmf/article.cls\n! Bad\nl.12 \\foo", "/texmf/article.cls Line 12: Bad"},
      {"! One\n! Two\nl.99999999999", "One\nTwo"},
      {"! Far\n\n\n\n\n\n\nl.4", "Far"},
      {"! Near\n\n\n\n\n\nl.4", "Line 4: Near"},
      {"! Undefined control sequence.\n" + wide + "\n" + wide, "Undefined control sequence. " + wide},
      {"(b.tex\n! Stop\n==> Fatal error occurred!", "b.tex: Stop\nb.tex: ==> Fatal error occurred!"},
      {"a.tex:x: Emergency stop", "a.tex:x: Emergency stop"},
      {"a.tex:1: Same\na.tex:1: Same\na.tex:2: Same", "a.tex Line 1: Same\na.tex Line 2: Same"},
  };
  for (const auto& [log, summary] : cases) {
    const LatexErrorReport report = parse_latex_log_errors(log);
    EXPECT_EQ(report.error_summary, summary);
    // The summary has one line per diagnostic, so counting its lines checks the list too.
    EXPECT_EQ(report.diagnostics.size(), split_lines(summary).size()) << log;
  }
}

TEST(LogErrors, BoundsTheListAndFallsBackOnTheEndOfTheLog) {
  // Of 40 errors the list keeps the first 30 and the summary text the first 8.
  const LatexErrorReport many = parse_latex_log_errors(numbered("a.tex:{}: Bad", 40));
  EXPECT_EQ(many.diagnostics.size(), 30u);
  EXPECT_EQ(many.error_summary + '\n', numbered("a.tex Line {}: Bad", 8));

  // Without any error the summary is the end of the log. The input has an empty line after each of
  // its 25 numbered ones, so the limit of 25 counts only lines with text, and `dropped` falls just
  // outside.
  EXPECT_EQ(parse_latex_log_errors("dropped\n" + numbered(" line {}\n", 25)).error_summary + '\n',
            numbered("line {}", 25));
  EXPECT_EQ(parse_latex_log_errors("").error_summary, "");
}

TEST(LogWarnings, CountsEveryKindAndJoinsWrappedLines) {
  const LatexLogSummary summary = summarize_latex_log_warnings(R"((./intro.tex
LaTeX Warning: Reference `fig:a' on page 3
undefined on input line 42.
Package natbib Warning: Citation `x' on page 1 undefined on input line 7.
LaTeX Warning: Label `a' multiply defined.
LaTeX Warning: `h' float specifier changed to `ht'.
LaTeX Warning: Label(s) may have changed. Rerun to get cross-references right.
Package hyperref Warning: Token not allowed in a PDF string
Overfull \vbox (3pt too high) detected at line 9
Overfull \vbox (3pt too high) detected at line 9
Underfull \hbox (badness 1234) in paragraph at lines 5--6
Output written on a.pdf (3 pages, 1 bytes).
Output written on a (b).pdf (12 pages, 34567 bytes).
Output written on a.pdf (0 pages).)");
  // The total of 7 is 2 overfull, 1 underfull, 1 reference, 1 citation, 1 label and 1 float
  // warning. The advice to rerun and the hyperref message are not counted.
  EXPECT_EQ(
      Json(summary).dump(),
      R"({"total":7,"overfull_hbox":0,"overfull_vbox":2,"underfull":1,"undefined_refs":1,"undefined_citations":1,)"
      R"("multiply_defined_labels":1,"float_warnings":1,"missing_characters":0})");
  // Taken from the line with `a (b).pdf`, despite the parentheses in the name. The later line with
  // 0 pages does not replace it.
  EXPECT_EQ(summary.page_count, 12u);
  // One fewer than the total, because the repeated overfull box is counted twice but listed once.
  ASSERT_EQ(summary.warnings.size(), 6u);
  // The warning was spread over two lines of the log, and the line number stood on the second.
  EXPECT_EQ(Json(summary.warnings[0]), R"({"file": "intro.tex", "line": 42, "severity": "warning",
      "message": "LaTeX Warning: Reference `fig:a' on page 3 undefined on input line 42."})"_json);
  EXPECT_EQ(summary.warnings[5].line, 9u);
}

TEST(LogWarnings, NameTheFileThatTexWasReading) {
  // Classes, packages and `.aux` files are passed over, even while open, in favour of the source
  // that reads them. In the second case `ch2.tex` opens and closes, which leads back to `ch1.tex`.
  // A second banner starts a new run, so files left open before it no longer count. Once
  // `main.tex` has closed, it still gets the later warnings.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"(./bare_conf.tex (/texmf/IEEEtran.cls (/texmf/ifpdf.sty))", "bare_conf.tex"},
      {"(./main.tex (./ch1.tex\n[1] (./ch2.tex) [2]", "ch1.tex"},
      {"(./main.tex\nText (see the transcript file) (hyperref) (2.3pt too wide) (e.g. this", "main.tex"},
      {"(./main.tex (./main.aux", "main.tex"},
      {"(\"./my paper.tex\" (\"./a (b).sty\")", "my paper.tex"},
      {"(./main.tex\nOverfull \\hbox (2pt too wide) in paragraph at lines 1--2\n[]\\OT1/cmr/m/n/10 (a) b) c)\n []",
       "main.tex"},
      {"(./main.tex\n./main.tex:3: Undefined control sequence.\nA) b)\nl.3 \\foo (x)\n    y) z)", "main.tex"},
      {"(./main.tex\n(hyperref)   removing `\\)' and `)' on input line 3.", "main.tex"},
      {"This is pdfTeX, Version 3.14\n(./main.tex (./ch1.tex\nThis is pdfTeX, Version 3.14\n(./main.tex", "main.tex"},
      {"(./main.tex (/texmf/navydocs.sty\nPackage: navydocs 2016/07/01 v1.1)\n)", "main.tex"},
      {"(./main.tex)", "main.tex"},
      {"(see the transcript file)", std::nullopt},
  };
  for (const auto& [log, file] : cases) {
    const auto warnings =
        summarize_latex_log_warnings(log + "\nLaTeX Warning: Citation `x' on page 1 undefined on input line 406.")
            .warnings;
    ASSERT_THAT(warnings, Not(IsEmpty()));
    // Checks all warnings and not just the appended one, since a case may contain its own, such as
    // the overfull box.
    for (const LatexDiagnostic& warning : warnings) EXPECT_EQ(warning.file, file) << log;
  }
}

// A stack of parentheses that never close costs nothing per line: the file is found without walking the stack.
TEST(LogErrors, ManyOpenParenthesesCostNothingPerLine) {
  std::string log = "(./main.tex (./main.aux)";
  // Walking 100,000 open entries for each of 100,000 lines would take ten billion steps, far
  // beyond the five seconds that both parsers share below.
  for (int i = 0; i < 100'000; ++i) log += " (a";
  log += "\n" + numbered("line {}", 100'000) + "! Undefined control sequence.\nl.7 \\foo\n";
  const auto start = Clock::now();
  const LatexErrorReport report = parse_latex_log_errors(log);
  const LatexLogSummary warnings = summarize_latex_log_warnings(log);
  EXPECT_LT(elapsed_since(start), 5s);
  ASSERT_THAT(report.diagnostics, SizeIs(1));
  EXPECT_EQ(report.diagnostics[0].file, "main.tex");
  EXPECT_EQ(warnings.total, 0u);
}

TEST(LogWarnings, ListsOnlyTheFirstFewOfTheNoisyKinds) {
  // Each kind occurs 50 times. Boxes less than 1.5pt too wide are listed 5 times, and from 1.5pt
  // on 40 times; the other two kinds stop at 6. The total stays 50, so shortening the list hides
  // nothing from the counts.
  const std::pair<std::string_view, size_t> cases[] = {
      {"Overfull \\hbox (1.49pt too wide) in paragraph at lines {}--99", 5},
      {"Overfull \\hbox (1.5pt too wide) in paragraph at lines {}--99", 40},
      {"Underfull \\vbox (badness 10000) detected at line {}", 6},
      {"Missing character: There is no {} in font cmr10!", 6},
  };
  for (const auto& [line, listed] : cases) {
    const LatexLogSummary summary = summarize_latex_log_warnings(numbered(line, 50));
    EXPECT_EQ(summary.warnings.size(), listed) << line;
    EXPECT_EQ(summary.total, 50u);
  }
}

TEST(ToolOutput, OnlyAComplaintAboutTheFontMapCountsAsItsFailure) {
  // The name of the map file proves nothing: TeX prints it when it loads the file, and also in the
  // harmless notice about a duplicate entry. A failure to open it counts, and so does a failed
  // `fflush()`, although that message names `main.pdf`.
  const std::pair<std::string, bool> cases[] = {
      {"[1{/var/lib/texmf/fonts/map/pdftex/updmap/pdftex.map}] (./ErrorBars.tex\n! Undefined control sequence.", false},
      {"pdfTeX warning: pdflatex (file /t/pdftex.map): fontmap entry for `x' already exists", false},
      {"pdfTeX warning: pdflatex (file pdftex.map): cannot open font map file", true},
      {"!pdfTeX error: pdflatex (file main.pdf): fflush() failed", true},
  };
  for (const auto& [log, failed] : cases) EXPECT_EQ(mentions_pdftex_map_failure({.log = log}), failed) << log;
}

TEST(ToolOutput, IsDecodedByItsByteOrderMarkOrAsGbk) {
  using namespace std::string_literals;
  // Valid UTF-8 stays as it is, and other bytes without a mark are read as GBK. A mark settles the
  // encoding: after the UTF-8 mark a bad byte becomes U+FFFD and GBK is not tried. The `s` suffix
  // is needed where a literal contains a zero byte, which would otherwise end the string early.
  const std::pair<std::string, std::string> cases[] = {{"中文", "中文"},
                                                       {"\xD6\xD0\xCE\xC4", "中文"},
                                                       {"\xFF\xFEz\0"s, "z"},
                                                       {"\xFE\xFF\0z"s, "z"},
                                                       {"\xEF\xBB\xBFz\xFF", "z\uFFFD"}};
  for (const auto& [bytes, text] : cases) EXPECT_EQ(decode_tool_output(bytes), text);
}

}  // namespace
}  // namespace orvanta::latex
