/*
 * Checks the reading of TeX on which the manuscript checks rest: which backslashes begin a
 * command, where its argument ends, and on which line it stands. scanned() condenses a scan into
 * one string for comparison. Other tests compare two ways of finding a closing bracket, limit the
 * nesting, and check the helpers for lists and plain text.
 */
#include "commands/manuscript_checks/lexer.h"

#include <fmt/core.h>
#include <gmock/gmock.h>

#include <random>

#include "base/text.h"

namespace orvanta::manuscript_checks {
namespace {

using testing::ElementsAre;

/// Each command as "line:name=argument".
std::string scanned(std::string_view text) {
  std::vector<std::string> found;
  for (const TexCommand& command : scan_tex_commands(text, {"section", "label", "input", "@input"})) {
    found.push_back(fmt::format("{}:{}={}", command.line, command.name, command.argument.value_or("(none)")));
  }
  return join(found, " ");
}

TEST(Lexer, FindsArgumentsAndIsNotFooledByWhatOnlyLooksLikeACommand) {
  // Names match whole and by case. A star and bracketed options before the argument are skipped,
  // even with a bracket inside braces. Two backslashes are a line break, so \\label{c} is no
  // command, while a third backslash starts one. Commands inside an argument are reported too.
  // \verb ends at its line's end at the latest, whereas an unclosed minted block hides everything
  // after it. An unclosed argument is reported as none.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"\\section *[s{]}] [t]\n{ A }\\Section{B}\\sections{C}\\@input{d}", "1:section=A 2:@input=d"},
      {"\\section% }\n{a\\}\n\\label{b}}", "1:section=a\\}\n\\label{b} 3:label=b"},
      {"\\input a/b.tex\u3000c \\input d\\relax \\input", "1:input=a/b.tex 1:input=d 1:input=(none)"},
      {"\\% \\label{a} % \\label{b}\n\\\\label{c}\\\\\\label{d}\\\n\\label{e}\\", "1:label=a 2:label=d 3:label=e"},
      {"\\verb*|\\label{a}%|\\label{b}\\verb§\\label{c}§\\verb+\\label{d}\n\\label{e}\\verb", "1:label=b 2:label=e"},
      {"\\begin{comment}\n\\label{a}\n\\end{comment}\\begin{Verbatim}\\label{b}\\begin{minted}\\label{c}", "3:label=b"},
      {"\\label{a % }\n\\label{b}", "1:label=(none) 2:label=b"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(scanned(text), expected) << text;
}

TEST(Lexer, TheIndexAgreesWithTheWalkOnRandomText) {
  constexpr std::string_view kAlphabet = "{{}}[[]]\\%\na";
  // The fixed seed gives the same 300 texts on every run, so a mismatch can be repeated.
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    std::string text(60, '{');
    for (char& c : text) c = kAlphabet[random() % kAlphabet.size()];
    text.insert(0, "{}");
    GroupReader reader(text);
    // Puts the reader under heavy use before the comparison: 248 reads for a text of 62
    // characters. The "{}" in front makes position 0 a valid group each time.
    for (size_t spent = 0; spent < 4 * text.size(); ++spent) reader.read(0, '{');

    // 0 can stand for no group, because a closed group ends after its start.
    const auto end_of = [](const std::optional<TexGroup>& group) { return group ? group->end : 0; };
    for (size_t position = 0; position < text.size(); ++position) {
      for (char open : {'{', '['}) {
        ASSERT_EQ(end_of(reader.read(position, open)), end_of(read_delimited_group(text, position, open)))
            << text << " at " << position;
      }
    }
  }
}

TEST(Lexer, StopsRecordingInsideEndlessNesting) {
  std::string text;
  for (int i = 0; i < 1000; ++i) text += "\\label{";
  text += std::string(1000, '}') + "\\label{after}";
  const auto commands = scan_tex_commands(text, {"label"});
  // Only 16 of the 1000 nested labels are recorded. The 17th command is the one after them, so
  // recording resumes once the nesting is closed.
  EXPECT_EQ(commands.size(), 17u);
  EXPECT_EQ(commands.back().argument, "after");
}

TEST(Lexer, ReadsListsAndPlainText) {
  // A comment also swallows its line break and the indentation that follows, so b and c join into
  // one entry. Empty entries are dropped, and an escaped percent sign starts no comment.
  EXPECT_THAT(split_tex_list("a, % old, older\n  b%\n  c,,50\\%"), ElementsAre("a", "bc", "50\\%"));
  // Reading stops at the first thing that is not a group, so {e} behind the d is not returned.
  EXPECT_THAT(parse_brace_group_list(" { a }% {x}\n{b{c}} d {e}"), ElementsAre("a", "b{c}"));
  EXPECT_EQ(latex_to_plain_text("\\ignorespaces A~~\\textbf {潮汐} 5\\% \\LaTeX{}x\\"), "A 潮汐 5% x");
}

}  // namespace
}  // namespace orvanta::manuscript_checks
