/*
 * Checks how HTML and JATS articles become plain text and how the lines worth reading are picked
 * from it. Both converters return the text, its headings and whether it was cut; the HTML and
 * selection tests also look at the anchors, one for each line of text. The markup is broken on
 * purpose, since real pages leave tags open and signs unescaped.
 */
#include "commands/literature/fulltext/plain_text.h"

#include "literature_test.h"

namespace orvanta::literature {
namespace {

TEST(HtmlText, KeepsTheBodyWithItsAnchorsAndStopsAtTheBibliography) {
  // The paragraph and the script are never closed. The end of the div closes the first, and the
  // text after the second is kept.
  const PlainFulltext page = html_fulltext_to_text(R"(<NAV>menu</NAV><!-- <p>x</p> --><section id="S2"><h2 class="t">
<span>2 </span>Method</h2><div><p id=S2.p1>Let <math alttext="x^{2} > Y"><mi>x</mi></math>&nbsp;&amp;lt; 1<br>next</div>
<table><tr><td>1</td><td>2</td></tr></table></section>after <script>kept
<section class="ltx_bibliography">cited)",
                                                   1000);
  // A formula is replaced by its alttext, and the ">" within the quotes does not end the tag.
  EXPECT_EQ(page.text, "## 2 Method\nLet x^{2} > Y < 1\nnext\n1 | 2 |\nafter kept");
  // The line after the break keeps the paragraph's anchor, the table falls back to the section's,
  // and text behind the section has none.
  EXPECT_THAT(page.line_anchors, ElementsAre("S2", "S2.p1", "S2.p1", "S2", std::nullopt));
  EXPECT_THAT(page.headings, ElementsAre("2 Method"));
  EXPECT_FALSE(page.truncated);
}

TEST(HtmlText, EndsAtTheLimitOrAtTheReferences) {
  // The limit of 10 counts characters, not bytes: nine Chinese characters take 27 bytes and fit. A
  // paragraph of exactly ten does not, and it is dropped whole.
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"", "", false},
      {"a < b", "a < b", false},
      {"<p>九个字九个字九个字</p>", "九个字九个字九个字", false},
      {"<p>ten chars!</p>", "", true},
      {"a<h2>7 References</h2>b", "a", false},
      {"a<h3>BIBLIOGRAPHY</h3>b", "a", false},
  };
  for (const auto& [html, text, truncated] : cases) {
    const PlainFulltext page = html_fulltext_to_text(html, 10);
    EXPECT_EQ(std::pair(page.text, page.truncated), std::pair(std::string(text), truncated)) << html;
  }
}

TEST(JatsText, LosesNeitherSignsNorOuterParagraphs) {
  constexpr std::string_view kArticle =
      R"(<article><front><title>Skipped</title><abstract><p>Short.</p></abstract></front>
    <body><sec><title>Results</title><p>M&#xFC;ller saw &#x2212;3.2 <italic>in</italic>A&amp;B<list><p>inner</p></list>outer
    end</p><p>bad < <b>markup</p></sec><ref-list><title>References</title><p>Cited</p></ref-list></body></article>)";
  const PlainFulltext article = jats_xml_to_text(kArticle, 1000);
  // The paragraph goes on after the list nested in it, with its own line break and indentation
  // kept.
  EXPECT_EQ(article.text, "Short.\n\n## Results\nMüller saw −3.2 in A & B\ninner\nouter\n    end\nbad markup");
  EXPECT_THAT(article.headings, ElementsAre("Results"));
  EXPECT_FALSE(article.truncated);

  const PlainFulltext cut = jats_xml_to_text(kArticle, 20);
  // These lines take 18 of the 20 characters; the next one does not fit and is left out whole.
  EXPECT_EQ(cut.text, "Short.\n\n## Results");
  EXPECT_TRUE(cut.truncated);
}

TEST(SectionSelection, TakesTheHeadThenTheBestLinesWithTheirHeadings) {
  const std::string head(250, 'h');
  const std::string filler(200, 'f');
  const Texts lines = {head,         "## Intro",     filler, "## Setup", "the 消融 run " + filler,
                       "## Results", "acc | 91.2 |", filler};
  // Each line serves as its own anchor, which shows whether anchors move along with their lines.
  PlainFulltext paper{.text = join(lines, "\n"), .line_anchors = {lines.begin(), lines.end()}};

  const PlainFulltext selected = select_fulltext_sections(paper, "What of 消融实验?", 500);
  // The chosen lines have 250 + 8 + 211 + 10 + 12 characters and four line breaks, 495 of the 500.
  // Neither filler of 200 would fit.
  EXPECT_THAT(split_lines(selected.text), ElementsAre(head, lines[3], lines[4], lines[5], lines[6]));
  EXPECT_THAT(selected.line_anchors, ElementsAre(head, lines[3], lines[4], lines[5], lines[6]));
  EXPECT_TRUE(selected.truncated);
  EXPECT_FALSE(select_fulltext_sections(paper, "", char_count(paper.text)).truncated);
  // A single line that is too long is cut between characters, never inside one.
  EXPECT_EQ(select_fulltext_sections({.text = "一二三四"}, "", 3).text, "一二三");
}

}  // namespace
}  // namespace orvanta::literature
