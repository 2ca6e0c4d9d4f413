/*
 * Feeds short texts and XML fragments to the rules that classify imported Word content and
 * compares the answers with fixed values. Style and numbering definitions are first loaded into
 * maps, and heading_level then combines a paragraph's own properties with the style map. The text
 * rules need no document: they judge captions, labels, headings, code and table cells from the
 * string alone. Many cases come in near pairs, where one small change in the input flips the
 * answer, so they mark the edges of each rule.
 */
#include <fmt/core.h>
#include <gmock/gmock.h>

#include "commands/docx/import/styles.h"
#include "commands/docx/paragraphs.h"

namespace orvanta::test {
namespace {

using namespace docx;

// The root is returned by value from a temporary document, so the element stays valid after the
// parse result is gone.
XmlElement element(std::string_view xml) { return parse_xml_document(xml).root; }

TEST(TextTests, ReadCaptionsEntriesLabelsAndReferenceHeadings) {
  struct Case {
    bool (*test)(std::string_view);
    std::string_view text;
    bool expected;
  };
  // These lambdas fix the label set, which gives the two-argument function the one-argument shape
  // that the table's function pointer needs.
  const auto abstract = [](std::string_view text) { return starts_with_label(text, kAbstractLabels); };
  const auto keywords = [](std::string_view text) { return starts_with_label(text, kKeywordLabels); };
  // A caption needs a number after its word, so "Table of contents" is refused. A numbered entry
  // needs text after the number, so "12." and "[7]" are refused. A references heading may carry a
  // prefix such as "7", "1.1." or "[8]", but not a chapter phrase or trailing words. A label needs
  // its colon directly after the word, so "Abstract : text" fails.
  const Case cases[] = {
      {is_caption_text, "图1 示意图", true},
      {is_caption_text, "表3", true},
      {is_caption_text, "Fig.3", true},
      {is_caption_text, "附表一", true},
      {is_caption_text, "Figure 1", true},
      {is_caption_text, "图 1", true},
      {is_caption_text, "Table 2 results", true},
      {is_caption_text, "Figures 2", false},
      {is_caption_text, "Table of contents", false},
      {is_numbered_entry_text, "12. Smith J", true},
      {is_numbered_entry_text, "3、结论", true},
      {is_numbered_entry_text, "1.5 Results", true},
      {is_numbered_entry_text, "[7] Zhao", true},
      {is_numbered_entry_text, "[7]", false},
      {is_numbered_entry_text, "12", false},
      {is_numbered_entry_text, "12.", false},
      {is_references_heading, "参考文献：", true},
      {is_references_heading, "五、参考文献", true},
      {is_references_heading, "7 References", true},
      {is_references_heading, "1.1. Bibliography", true},
      {is_references_heading, "[8] REFERENCES", true},
      {is_references_heading, "第五章 参考文献", false},
      {is_references_heading, "References and notes", false},
      {abstract, "Abstract: text", true},
      {abstract, "摘要：正文", true},
      {abstract, "Abstract : text", false},
      {abstract, "摘要", false},
      {keywords, "Key words: x", true},
  };
  for (const Case& item : cases) EXPECT_EQ(item.test(item.text), item.expected) << item.text;
}

TEST(Styles, MapsSurviveDamageAndLaterDefinitionsWin) {
  // A truncated styles part or an absent numbering part gives an empty map instead of an error.
  EXPECT_TRUE(load_style_map("<w:styles><w:style").empty());
  EXPECT_TRUE(load_numbering_map(std::nullopt).empty());
  const StyleMap styles = load_style_map(
      R"(<w:styles><w:style w:styleId="A"><w:name w:val="first"/></w:style><w:style w:styleId="A"><w:name w:val="second"/></w:style>)"
      R"(<w:style w:styleId="N"><w:name w:val="List Number"/><w:pPr><w:numPr/></w:pPr></w:style>)"
      R"(<w:style w:styleId="Z"><w:name w:val="编号列表"/><w:pPr><w:numPr/></w:pPr></w:style>)"
      R"(<w:style w:styleId="B"><w:name w:val="List Bullet"/><w:pPr><w:numPr/><w:outlineLvl w:val="1"/></w:pPr></w:style>)"
      R"(<w:style w:styleId="L"><w:name w:val="list plain"/></w:style><w:style><w:name w:val="no id"/></w:style></w:styles>)");
  // Seven styles are defined. The two with id A share one entry, in which the later name wins, and
  // the one without an id is dropped, which leaves A, N, Z, B and L.
  EXPECT_EQ(styles.size(), 5u);
  EXPECT_EQ(styles.at("A").name, "second");
  EXPECT_EQ(styles.at("N").list_kind, ListKind::ordered);
  EXPECT_EQ(styles.at("Z").list_kind, ListKind::ordered);
  EXPECT_EQ(styles.at("B").list_kind, ListKind::bullet);
  EXPECT_EQ(styles.at("B").outline_level, 1);
  // L has a list-like name but no numPr, and gets no list kind.
  EXPECT_EQ(styles.at("L").list_kind, std::nullopt);

  // True stands for an ordered list. Definition 1 lists its bullet level first but is still
  // ordered, because level 0 is decimal: the level number decides, not the position. A level
  // without a format and a num that points to an undefined abstractNum both give false, and their
  // entries are still kept.
  const NumberingMap numbering = load_numbering_map(
      R"(<w:numbering><w:abstractNum w:abstractNumId="1"><w:lvl w:ilvl="1"><w:numFmt w:val="bullet"/></w:lvl>)"
      R"(<w:lvl w:ilvl="0"><w:numFmt w:val="decimal"/></w:lvl></w:abstractNum>)"
      R"(<w:abstractNum w:abstractNumId="2"><w:lvl w:ilvl="0"><w:numFmt w:val="bullet"/></w:lvl></w:abstractNum>)"
      R"(<w:abstractNum w:abstractNumId="3"><w:lvl w:ilvl="0"/></w:abstractNum>)"
      R"(<w:num w:numId="1"><w:abstractNumId w:val="1"/></w:num><w:num w:numId="2"><w:abstractNumId w:val="2"/></w:num>)"
      R"(<w:num w:numId="3"><w:abstractNumId w:val="3"/></w:num><w:num w:numId="4"><w:abstractNumId w:val="9"/></w:num>)"
      R"(</w:numbering>)");
  EXPECT_EQ(numbering, (NumberingMap{{"1", true}, {"2", false}, {"3", false}, {"4", false}}));
}

TEST(Styles, PageWidthComesFromTheBodysOwnSection) {
  // The width is the page less both side margins, in twips, divided by 15: 12240 - 3600 = 8640, or
  // 576 px. Results are held between 360 and 780, so 3000 twips (200 px) rises to 360 and 15000
  // twips (1000 px) drops to 780. With no section, or with just 1400 twips left, the default of
  // 602 is used instead of the lower bound.
  const std::pair<std::string_view, double> cases[] = {
      {"", 602},
      {R"(<w:sectPr><w:pgSz w:w="11906"/><w:pgMar w:left="1440" w:right="1440"/></w:sectPr>)", 9026.0 / 15},
      {R"(<w:sectPr><w:pgSz w:w="12240"/><w:pgMar w:left="1800" w:right="1800"/></w:sectPr>)", 576},
      {R"(<w:sectPr><w:pgSz w:w="4000"/><w:pgMar w:left="1300" w:right="1300"/></w:sectPr>)", 602},
      {R"(<w:sectPr><w:pgSz w:w="5880"/><w:pgMar w:left="1440" w:right="1440"/></w:sectPr>)", 360},
      {R"(<w:sectPr><w:pgSz w:w="17880"/><w:pgMar w:left="1440" w:right="1440"/></w:sectPr>)", 780},
  };
  for (const auto& [section, width] : cases) {
    EXPECT_DOUBLE_EQ(page_content_width_px(element(fmt::format("<w:body>{}</w:body>", section))), width) << section;
  }
}

TEST(Styles, HeadingLevelsAndTableBorders) {
  StyleMap styles = load_style_map(
      R"(<w:styles><w:style w:styleId="H"><w:name w:val="heading 1"/><w:pPr><w:outlineLvl w:val="0"/></w:pPr></w:style>)"
      R"(<w:style w:styleId="C"><w:name w:val="标题5"/></w:style><w:style w:styleId="O"><w:name w:val="x"/>)"
      R"(<w:pPr><w:outlineLvl w:val="1"/></w:pPr></w:style><w:style w:styleId="F"><w:name w:val="y"/>)"
      R"(<w:pPr><w:outlineLvl w:val="5"/></w:pPr></w:style></w:styles>)");
  const auto level = [&](std::string_view properties) {
    return heading_level(element(fmt::format("<w:p><w:pPr>{}</w:pPr></w:p>", properties)), styles);
  };
  // No style has the id Heading1 in this map, so the level is read from the id itself.
  EXPECT_EQ(level(R"(<w:pStyle w:val="Heading1"/>)"), 1);
  EXPECT_EQ(level(R"(<w:pStyle w:val="H"/>)"), 1);
  // A style named for level 5 is capped at 4.
  EXPECT_EQ(level(R"(<w:pStyle w:val="C"/>)"), 4);
  // The paragraph's own outline level 9 is passed over and the style's level is used. Outline
  // levels count from zero, so 1 becomes heading level 2.
  EXPECT_EQ(level(R"(<w:pStyle w:val="O"/><w:outlineLvl w:val="9"/>)"), 2);
  // An outline level of 5 gives no heading at all; the cap that applies to style names does not
  // apply here.
  EXPECT_EQ(level(R"(<w:pStyle w:val="F"/>)"), std::nullopt);
  // Sizes are stored in half-points, so the largest, 32, gives 16 pt. The value that is not a
  // number is skipped.
  EXPECT_EQ(max_font_size_pt(element(R"(<w:p><w:sz w:val="21"/><w:sz w:val="32"/><w:sz w:val="x"/></w:p>)")), 16);

  const auto three_line = [](std::string_view borders) {
    return is_three_line_table(element(fmt::format("<w:tbl><w:tblPr>{}</w:tblPr></w:tbl>", borders)));
  };
  // One visible vertical border is enough to rule out a three-line table. Borders set to nil or
  // none count as absent, and so does a missing border block.
  EXPECT_FALSE(three_line(R"(<w:tblBorders><w:left w:val="single"/></w:tblBorders>)"));
  EXPECT_TRUE(three_line(R"(<w:tblBorders><w:left w:val="nil"/><w:insideV w:val="none"/></w:tblBorders>)"));
  EXPECT_TRUE(three_line(""));
}

TEST(ParagraphRules, HeadingsByTextCodeAndShortCells) {
  // Dotted numbers give their depth as the level, so "2.1.3 参数" is 3, while "1. Introduction" is
  // 2. A space must follow the number, and the ideographic space counts as one. A bare "摘要：" is a
  // heading, but the same label followed by its text is not. Closing punctuation, as in "1. 结果：",
  // and captions are refused.
  const std::pair<std::string_view, std::optional<int>> headings[] = {
      {"一、引言", 1},           {"一、", std::nullopt},
      {"第三章 实验", 1},        {"第2节", 1},
      {"第 3 章", std::nullopt}, {"摘要：", 1},
      {"Abstract:", 1},          {"摘要：本文研究了三种方法", std::nullopt},
      {"2.1 方法", 2},           {"2.1.3 参数", 3},
      {"3.2\u3000结果", 2},      {"2.1方法", std::nullopt},
      {"1. Introduction", 2},    {"1. 结果：", std::nullopt},
      {"结论。", std::nullopt},  {"图1 系统结构", std::nullopt},
  };
  for (const auto& [text, level] : headings) EXPECT_EQ(text_heading_level(text, false), level) << text;
  // Three characters of prefix and 37 of filler make 40, which is too long for a heading unless
  // the second argument is true.
  const std::string forty = "1. " + std::string(37, 'x');
  EXPECT_EQ(text_heading_level(forty, false), std::nullopt);
  EXPECT_EQ(text_heading_level(forty, true), 2);

  for (const std::string_view text : {"for (i = 0; i < n; i++) {", "npm run build;", "a -> b", "config.yaml"}) {
    EXPECT_TRUE(is_code_like(text)) << text;
  }
  // The arrow alone marks "a -> b" as code, but the same arrow inside a Chinese sentence does not.
  for (const std::string_view text : {"pip install numpy", "Fig. 3 shows results.", "本研究使用了 a -> b"}) {
    EXPECT_FALSE(is_code_like(text)) << text;
  }
  for (const std::string_view text : {"n/a", "—", "12.5%", "样本量", "src/main.rs"}) {
    EXPECT_TRUE(is_short_table_item(text)) << text;
  }
  // A complete sentence with a comma and a full stop is body text, even inside a cell.
  EXPECT_FALSE(is_short_table_item("本研究共纳入了三组样本，分别进行测试。"));
  EXPECT_TRUE(describes_figure_or_table("图1展示了系统结构"));
}

}  // namespace
}  // namespace orvanta::test
