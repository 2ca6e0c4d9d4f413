/*
 * Pins how inline LaTeX becomes slide text. One half feeds formulas to the converter and compares
 * the whole list of normal, subscript and superscript segments. The other half feeds SVG markup
 * whose tspans carry a formula attribute and compares the rewritten markup character for
 * character.
 */
#include <gmock/gmock.h>

#include "commands/slides/math_text.h"
#include "commands/slides/render.h"

namespace orvanta::test {
namespace {

using slides::MathSegment;
using Kind = slides::SegmentKind;

TEST(MathText, TurnsInlineLatexIntoTextAndScripts) {
  struct Case {
    std::string_view latex;
    std::vector<MathSegment> segments;
  };
  // Segments do not nest, so a script inside a script falls back to Unicode: e^{x^2} gives the
  // superscript x². A fraction puts brackets round a sum but not round a lone signed number.
  // Unfinished input such as x^ keeps what can be read.
  const Case cases[] = {
      {"$\\alpha+\\beta$", {{Kind::normal, "α+β"}}},
      {"x_{i}^{2}", {{Kind::normal, "x"}, {Kind::subscript, "i"}, {Kind::superscript, "2"}}},
      {"e^{x^2}", {{Kind::normal, "e"}, {Kind::superscript, "x²"}}},
      {"a_{n-1}", {{Kind::normal, "a"}, {Kind::subscript, "n−1"}}},
      {"\\frac{a+b}{c}", {{Kind::normal, "(a+b)/c"}}},
      {"\\frac{x^2}{y}", {{Kind::normal, "x"}, {Kind::superscript, "2"}, {Kind::normal, "/y"}}},
      {"\\frac{-1}{2}", {{Kind::normal, "−1/2"}}},
      {"\\hat{x}", {{Kind::normal, "x\u0302"}}},
      {"\\vec{AB}", {{Kind::normal, "AB\u20D7"}}},
      {"\\mathbb{R}^n", {{Kind::normal, "R"}, {Kind::superscript, "n"}}},
      {"\\left( x \\right)", {{Kind::normal, "( x )"}}},
      {"a\\,b", {{Kind::normal, "a b"}}},
      {"a\\!b", {{Kind::normal, "ab"}}},
      {"a\\quad b", {{Kind::normal, "a   b"}}},
      {"\\sin x", {{Kind::normal, "sin x"}}},
      {"\\mathfrak{g}", {{Kind::normal, "mathfrakg"}}},
      {"x \\in A", {{Kind::normal, "x  ∈  A"}}},
      {"\\\\alpha", {{Kind::normal, "α"}}},
      {"\\{a\\}", {{Kind::normal, "{a}"}}},
      {"x^", {{Kind::normal, "x"}}},
      {"\\frac{1}", {{Kind::normal, "1/"}}},
      {"\\[E=mc^2\\]", {{Kind::normal, "E=mc"}, {Kind::superscript, "2"}}},
      {"  ", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(slides::latex_to_unicode_segments(c.latex), c.segments) << c.latex;
}

TEST(MathText, KeepsTooDeepANestingAsWritten) {
  std::string deep = "x";
  // The innermost of the 80 levels must still read \text{x} in the result, so the conversion gives
  // up on depth before it reaches the x.
  for (int level = 0; level < 80; ++level) deep = "\\text{" + deep + "}";
  const auto segments = slides::latex_to_unicode_segments(deep);
  ASSERT_EQ(segments.size(), 1u);
  EXPECT_THAT(segments[0].content, testing::HasSubstr("\\text{x}"));
}

TEST(InlineFormulas, BecomeTspansWithSmallerShiftedScripts) {
  // The formula attribute replaces the old content x2. 24 times 0.7 gives 16.8, and the script
  // tspan carries no x or y, so it follows its base.
  EXPECT_EQ(slides::expand_inline_formulas(
                R"(<text><tspan x="10" y="20" font-size="24px" data-pptx-inline-formula="x^2">x2</tspan></text>)"),
            R"(<text><tspan x="10" y="20" font-size="24px">x</tspan>)"
            R"(<tspan font-size="16.8" baseline-shift="36%">2</tspan></text>)");
  // Here 0.7 times 10 would be 7.0, but the script is held at 8.0.
  EXPECT_EQ(slides::expand_inline_formulas(R"(<tspan font-size="10" data-pptx-inline-formula="a_1">a</tspan>)"),
            R"(<tspan font-size="10">a</tspan><tspan font-size="8.0" baseline-shift="-24%">1</tspan>)");
  EXPECT_EQ(slides::expand_inline_formulas(R"(<tspan title='say "hi"' data-pptx-inline-formula="y_i">y</tspan>)"),
            R"(<tspan title="say &quot;hi&quot;">y</tspan><tspan title="say &quot;hi&quot;" font-size="70%" )"
            R"(baseline-shift="-24%">i</tspan>)");
  for (const char* unchanged :
       {R"(<tspan data-pptx-inline-formula="">e</tspan>)", R"(<tspan data-pptx-inline-formula="x^2"/>)",
        R"(<tspanx data-pptx-inline-formula="q"/>)"}) {
    EXPECT_EQ(slides::expand_inline_formulas(unchanged), unchanged);
  }
}

}  // namespace
}  // namespace orvanta::test
