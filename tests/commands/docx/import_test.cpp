/*
 * Checks the editor document that `docx_import_ooxml` makes from WordprocessingML. Small helpers
 * assemble runs and paragraphs as markup, and the `Import` fixture packs them with one shared set
 * of styles and numbering, calls the command and returns the reply or a part of it. The tests then
 * compare blocks, attributes, marks and messages, so most expected values are exact JSON.
 */
#include <fmt/core.h>
#include <gmock/gmock.h>

#include "base/zip.h"
#include "commands/docx/import/editor_json.h"
#include "docx_fixture.h"

namespace orvanta::test {
namespace {

// `Heading1` carries both an outline level and a numbering of its own. That lets a test tell a
// numbered heading from a list item.
constexpr std::string_view kStyles =
    R"(<w:styles xmlns:w="w"><w:style w:styleId="Title"><w:name w:val="Title"/></w:style>)"
    R"(<w:style w:styleId="Heading1"><w:name w:val="heading 1"/><w:pPr><w:numPr><w:numId w:val="1"/></w:numPr>)"
    R"(<w:outlineLvl w:val="0"/></w:pPr></w:style><w:style w:styleId="ListParagraph"><w:name w:val="List Paragraph"/>)"
    R"(</w:style><w:style w:styleId="Quote"><w:name w:val="Quote"/></w:style></w:styles>)";
// Numbering 1 leads to abstract numbering 0, whose level 0 is decimal, so paragraphs with
// `w:numId` 1 are expected as ordered lists. No other id is defined.
constexpr std::string_view kNumbering =
    R"(<w:numbering xmlns:w="w"><w:abstractNum w:abstractNumId="0"><w:lvl w:ilvl="0"><w:numFmt w:val="decimal"/>)"
    R"(</w:lvl></w:abstractNum><w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num></w:numbering>)";

// Text and properties are inserted unescaped, so the caller must pass valid XML. `xml:space` marks
// leading and trailing blanks as significant, which matters for runs such as `see `.
std::string run(std::string_view text, std::string_view properties = "") {
  return fmt::format(R"(<w:r><w:rPr>{}</w:rPr><w:t xml:space="preserve">{}</w:t></w:r>)", properties, text);
}

std::string paragraph(std::string_view content, std::string_view properties = "") {
  return fmt::format("<w:p><w:pPr>{}</w:pPr>{}</w:p>", properties, content);
}

// `more` lands in the same `w:pPr` after the style, so direct formatting can be set against what
// the style says.
std::string styled(std::string_view style, std::string_view text, std::string_view more = "") {
  return paragraph(run(text), fmt::format(R"(<w:pStyle w:val="{}"/>{})", style, more));
}

std::string numbered(std::string_view text, std::string_view id = "1") {
  return paragraph(run(text), fmt::format(R"(<w:numPr><w:ilvl w:val="0"/><w:numId w:val="{}"/></w:numPr>)", id));
}

class Import : public testing::Test {
 protected:
  // `parts` is taken by value because the shared styles and numbering are appended to it. A test
  // that needs a different `word/styles.xml` must call `docx_of` itself, or the package would hold
  // two entries of that name.
  Json import(std::string_view body, Parts parts = {}) {
    parts.emplace_back("word/styles.xml", kStyles);
    parts.emplace_back("word/numbering.xml", kNumbering);
    return call_with_package(app, "docx_import_ooxml", docx_of(body, parts));
  }
  Json blocks(std::string_view body, Parts parts = {}) { return import(body, std::move(parts))["doc"]["content"]; }
  std::vector<std::string> types(std::string_view body) {
    std::vector<std::string> found;
    const Json all = blocks(body);
    for (const Json& block : all.items()) found.push_back(block["type"].text());
    return found;
  }
  // Looks at the first block only, so `content` has to yield an ordinary paragraph and not, say, a
  // page break.
  Json inline_of(std::string_view content, Parts parts = {}) {
    return blocks(paragraph(content), std::move(parts))[0]["content"];
  }

  TestApp app;
};

TEST_F(Import, AnEmptyBodyIsOneBareParagraph) {
  // Section properties are not a block. The document still gets one paragraph, which has no
  // `content` key at all.
  const Json reply = import("<w:sectPr/>");
  EXPECT_EQ(reply["doc"], Json::parse(R"({"type": "doc", "content": [{"type": "paragraph"}]})"));
  EXPECT_EQ(reply["title"], "");
  EXPECT_EQ(reply["ok"], true);
  EXPECT_EQ(reply["error"], nullptr);
}

TEST_F(Import, TheTitleComesFromTheFirstTitleOrTopHeading) {
  Json reply = import(styled("Title", "The title") + styled("Heading1", "Intro"));
  EXPECT_EQ(reply["title"], "The title");
  EXPECT_EQ(reply["doc"]["content"][0]["attrs"], Json::parse(R"({"blockRole": "docTitle", "textAlign": "center"})"));
  EXPECT_EQ(reply["doc"]["content"][1]["type"], "heading");

  // `w:sz` counts half-points, so 36 is 18 points. Such a paragraph becomes the title when it
  // opens the document, but gets no attributes when another paragraph precedes it.
  const std::string large = paragraph(run("Big words", R"(<w:sz w:val="36"/>)"));
  EXPECT_EQ(blocks(large)[0]["attrs"]["blockRole"], "docTitle");
  EXPECT_EQ(blocks(styled("Normal", "first") + large)[1]["attrs"], nullptr);
  // The size decides here: at 32 half-points, 16 points, an opening `Heading1` becomes the title
  // paragraph, while the list test below has one without a size that stays a heading.
  const Json heading =
      blocks(paragraph(run("Big heading", R"(<w:sz w:val="32"/>)"), R"(<w:pStyle w:val="Heading1"/>)"));
  EXPECT_EQ(heading[0]["attrs"]["blockRole"], "docTitle");
  // The first candidate in document order gives the title, even though a real `Title` paragraph
  // follows.
  EXPECT_EQ(import(styled("Heading1", "Chapter") + styled("Title", "Late"))["title"], "Chapter");
}

TEST_F(Import, ListsFollowStyleAndNumbering) {
  // The same style gives two kinds of list: with numbering 1 the decimal format makes it ordered,
  // and without any numbering it falls back to bullets.
  EXPECT_THAT(
      types(styled("ListParagraph", "a", R"(<w:numPr><w:numId w:val="1"/></w:numPr>)") + styled("ListParagraph", "b")),
      testing::ElementsAre("orderedList", "bulletList"));
  // In WordprocessingML a `w:numId` of 0 means that numbering is removed, so this stays a
  // paragraph.
  EXPECT_THAT(types(numbered("not a list", "0")), testing::ElementsAre("paragraph"));
  // The empty paragraph after `c` ends the first list and leaves no block of its own, so six
  // paragraphs give two blocks.
  EXPECT_THAT(types(numbered("a") + numbered("b") + numbered("c") + paragraph("") + numbered("d") + numbered("e")),
              testing::ElementsAre("orderedList", "orderedList"));
  EXPECT_EQ(blocks(numbered("a") + numbered("b"))[0]["content"].items().size(), 2u);
  // An empty paragraph with numbering is kept, unlike the plain one above, and becomes an item
  // around a bare paragraph.
  const Json empty_item = blocks(paragraph("", R"(<w:numPr><w:numId w:val="1"/></w:numPr>)"))[0]["content"][0];
  EXPECT_EQ(empty_item, Json::parse(R"({"type": "listItem", "content": [{"type": "paragraph"}]})"));
  // Word numbers these headings through their style; they stay headings.
  EXPECT_THAT(types(styled("Heading1", "1 Numbered heading")), testing::ElementsAre("heading"));
}

TEST_F(Import, RolesFromTextAndTheReferencesSection) {
  const Json found =
      blocks(paragraph(run("摘要：本文")) + paragraph(run("Abstract: text")) + paragraph(run("Abstract text")) +
             paragraph(run("Keywords: a, b")) + paragraph(run("图1 结构")) + paragraph(run("参考文献")) +
             paragraph(run("[1] Zhang. Title.")) + numbered("2. Li. Title."));
  // The null entries are the limits: `Abstract text` lacks the colon, and the line that opens the
  // references has no role itself. After that line the paragraphs are references, including the
  // last, which has list numbering.
  const char* roles[] = {"abstract", "abstract", nullptr, "keywords", "caption", nullptr, "reference", "reference"};
  ASSERT_EQ(found.items().size(), std::size(roles));
  for (size_t index = 0; index < std::size(roles); ++index) {
    EXPECT_EQ(found[index]["attrs"]["blockRole"], roles[index] ? Json(roles[index]) : Json()) << index;
  }
}

TEST_F(Import, BlocksWithoutTextAndParagraphAttributes) {
  const std::string display = "<m:oMathPara><m:oMath><m:r><m:t>x</m:t></m:r></m:oMath></m:oMathPara>";
  // Eleven paragraphs go in and nine blocks come out. The run of three blanks is dropped, and so
  // is the paragraph inside `w:sdt`; the indexes below count without them.
  const Json found =
      blocks(paragraph(display) + paragraph(run("see ") + "<m:oMath><m:r><m:t>y</m:t></m:r></m:oMath>") +
             paragraph(R"(<w:r><w:br w:type="page"/></w:r>)") +
             paragraph("", "<w:pBdr><w:bottom w:val=\"single\"/></w:pBdr>") + paragraph(run("   ")) +
             paragraph(run("indent"), R"(<w:ind w:firstLineChars="200"/>)") +
             paragraph(run("no indent"), R"(<w:ind w:firstLineChars="0" w:firstLine="480"/>)") +
             paragraph(run("spaced"), R"(<w:spacing w:line="360" w:lineRule="auto"/><w:jc w:val="both"/>)") +
             paragraph(run("exact"), R"(<w:spacing w:line="360" w:lineRule="exact"/><w:pageBreakBefore/>)") +
             styled("Quote", "quoted", R"(<w:jc w:val="center"/>)") + "<w:sdt><w:sdtContent>" +
             paragraph(run("Contents")) + "</w:sdtContent></w:sdt>");
  ASSERT_EQ(found.items().size(), 9u);
  EXPECT_EQ(found[0]["type"], "mathBlock");
  // No LaTeX is derived from the formula; its markup is kept in `rawOmml` instead.
  EXPECT_EQ(found[0]["attrs"]["latex"], "");
  EXPECT_THAT(found[0]["attrs"]["rawOmml"].text(), testing::StartsWith("<m:oMathPara><m:oMath>"));
  EXPECT_EQ(found[1]["content"][1]["type"], "mathInline");
  EXPECT_EQ(found[2]["type"], "pageBreak");
  EXPECT_EQ(found[3]["type"], "horizontalRule");
  // `w:firstLineChars` is in hundredths of a character: 200 / 100 = 2.
  EXPECT_EQ(found[4]["attrs"], Json::parse(R"({"firstLineIndentChars": 2})"));
  // An explicit zero in characters wins over the 480 twips in `w:firstLine`, so no indent is left.
  EXPECT_EQ(found[5]["attrs"], nullptr);
  // With the `auto` rule the line value is in 240ths of a line: 360 / 240 = 1.5. The next block
  // has the same 360 under `exact`, where it is a fixed height, and so gets no `lineSpacing`.
  EXPECT_EQ(found[6]["attrs"], Json::parse(R"({"lineSpacing": 1.5, "textAlign": "justify"})"));
  EXPECT_EQ(found[7]["attrs"], Json::parse(R"({"pageBreakBefore": true})"));
  // The whole block is compared, which also shows that the centring set on the quote is not
  // carried over.
  EXPECT_EQ(found[8], Json::parse(R"({"type": "blockquote", "content": [{"type": "paragraph", "content": [
      {"type": "text", "text": "quoted"}]}]})"));
}

TEST_F(Import, RunsBecomeTextWithMarks) {
  // Each run tests one reading of its properties. An underline of `none` adds no mark. `False`
  // with a capital is not taken as off, so the text stays bold, while `0` does switch bold off. A
  // monospaced font gives `code` when it is the `w:ascii` font, but not when it is only the
  // `w:eastAsia` one. In the last run the tab joins the text around it, while the break splits it.
  const Json content = inline_of(run("a", R"(<w:b/><w:u w:val="none"/>)") + run("b", R"(<w:b w:val="False"/>)") +
                                 run("c", R"(<w:b w:val="0"/><w:rFonts w:ascii="Courier New"/>)") +
                                 run("d", R"(<w:rFonts w:eastAsia="Noto Mono"/>)") +
                                 R"(<w:r><w:t>a</w:t><w:tab/><w:t>b</w:t><w:br/><w:t>c</w:t></w:r>)");
  EXPECT_EQ(content, Json::parse(R"([
      {"type": "text", "text": "a", "marks": [{"type": "bold"}]},
      {"type": "text", "text": "b", "marks": [{"type": "bold"}]},
      {"type": "text", "text": "c", "marks": [{"type": "code"}]},
      {"type": "text", "text": "d"},
      {"type": "text", "text": "a\tb"}, {"type": "hardBreak"}, {"type": "text", "text": "c"}])"));
}

TEST_F(Import, RevisionsLinksFieldsAndPictures) {
  // The two pictures are reached through differently written targets, one relative with `..` and
  // one absolute from the package root. Both must lead to the parts under `word/media`. `r2`
  // exists but has an empty target.
  const Parts parts = {
      {"word/_rels/document.xml.rels",
       R"(<Relationships><Relationship Id="r1" Target="https://example.org/"/><Relationship Id="r2" Target=""/>)"
       R"(<Relationship Id="p1" Target="../media/pic.emf"/><Relationship Id="p2" Target="/word/media/b.JPG"/>)"
       R"(</Relationships>)"},
      {"word/media/pic.emf", "EMF"},
      {"word/media/b.JPG", "JPG"}};
  // The pieces share one paragraph, so the result also pins their order. In the first `w:drawing`
  // run the picture comes before the text of the same run.
  const Json content = inline_of(
      R"(<w:ins w:id="7" w:author="A" w:date="2026-01-01T00:00:00Z">)" + run("new") + "</w:ins>" +
          R"(<w:del><w:r><w:delText>old</w:delText></w:r></w:del>)" + R"(<w:hyperlink r:id="r1">)" + run("web") +
          R"(</w:hyperlink><w:hyperlink w:anchor="x">)" + run("inside") + R"(</w:hyperlink><w:hyperlink r:id="r2">)" +
          run("empty") + "</w:hyperlink>" + R"(<w:fldSimple w:instr="PAGE">)" + run("9") + "</w:fldSimple>" +
          R"(<w:r><w:drawing><a:blip r:embed="p1"/></w:drawing><w:t>pic</w:t></w:r>)" +
          R"(<w:r><w:pict><a:blip r:embed="p2"/><a:blip r:embed="missing"/></w:pict></w:r>)",
      parts);
  // What is absent matters too: the `PAGE` field's `9` disappears, and the picture with an unknown
  // relationship is skipped. Links with only an anchor or an empty target keep their text without
  // a mark. The deletion gives no id, author or date, so it gets a generated id, `Reviewer` and an
  // empty date. The media type follows the extension in either case: `.JPG` gives `image/jpeg`,
  // and `.emf` is expected as `image/png`.
  EXPECT_EQ(content, Json::parse(R"([
      {"type": "text", "text": "new", "marks": [{"type": "trackInsert",
          "attrs": {"revId": "7", "author": "A", "date": "2026-01-01T00:00:00Z"}}]},
      {"type": "text", "text": "old", "marks": [{"type": "trackDelete",
          "attrs": {"revId": "del-2", "author": "Reviewer", "date": ""}}]},
      {"type": "text", "text": "web", "marks": [{"type": "link", "attrs": {"href": "https://example.org/"}}]},
      {"type": "text", "text": "inside"}, {"type": "text", "text": "empty"},
      {"type": "image", "attrs": {"src": "data:image/png;base64,RU1G", "alt": "文档插图"}},
      {"type": "text", "text": "pic"},
      {"type": "image", "attrs": {"src": "data:image/jpeg;base64,SlBH", "alt": "文档插图"}}])"));
}

TEST_F(Import, TablesCarrySpansWidthsAndFlags) {
  const auto cell = [](std::string_view text, std::string_view properties = "") {
    return fmt::format("<w:tc><w:tcPr>{}</w:tcPr>{}</w:tc>", properties, paragraph(run(text)));
  };
  const std::string section = R"(<w:sectPr><w:pgSz w:w="11880"/></w:sectPr>)";
  const std::string grid = R"(<w:tblGrid><w:gridCol w:w="4000"/><w:gridCol w:w="6000"/></w:tblGrid>)";
  // `restart` opens a vertical merge, and a bare `w:vMerge` continues the cell above it.
  const std::string restart = R"(<w:vMerge w:val="restart"/>)", next = "<w:vMerge/>";
  // Three rows of two columns. In the first column `a` opens a merge that `c` and `e` continue. In
  // the second, `b` continues nothing, `d` is plain, and `f` has a span that is not a number,
  // which must not stop the import.
  const Json table = blocks("<w:tbl>" + grid + "<w:tr><w:trPr><w:cantSplit/></w:trPr>" + cell("a", restart) +
                            cell("b", next) + "</w:tr>" + "<w:tr><w:trPr><w:cantSplit/></w:trPr>" + cell("c", next) +
                            cell("d") + "</w:tr>" + "<w:tr><w:trPr><w:cantSplit/></w:trPr>" + cell("e", next) +
                            cell("f", R"(<w:gridSpan w:val="x"/>)") + "</w:tr>" + "</w:tbl>" + section)[0];
  // Each row has `w:cantSplit` and none is marked as a repeated header, hence true and false.
  EXPECT_EQ(table["attrs"], Json::parse(R"({"threeLine": true, "repeatHeader": false, "cantSplit": true})"));
  const Json& rows = table["content"];
  // The merge covers its own row and two more, so the span is 3. The widths keep the grid's
  // proportion: 4000 and 6000 of 10000 become 240 and 360, out of 600 together.
  EXPECT_EQ(rows[0]["content"][0]["attrs"], Json::parse(R"({"rowspan": 3, "colwidth": [240]})"));
  EXPECT_EQ(rows[0]["content"][1]["type"], "tableHeader") << "a continuation under nothing is an ordinary cell";
  // `c` was absorbed by the cell above it, so only `d` is left in this row, and it takes the
  // second column's width.
  EXPECT_EQ(rows[1]["content"].items().size(), 1u);
  EXPECT_EQ(rows[1]["content"][0]["attrs"], Json::parse(R"({"colwidth": [360]})"));
  EXPECT_EQ(rows[1]["content"][0]["type"], "tableCell");

  // A cell over three columns gets three equal widths, one for each column. In the next row `x`
  // continues a cell that never opened a merge, so it stays a cell of its own and keeps its text.
  const Json spans = blocks("<w:tbl><w:tr>" + cell("wide", R"(<w:tcW w:w="3000"/><w:gridSpan w:val="3"/>)") +
                            "</w:tr><w:tr>" + cell("x", R"(<w:vMerge/>)") + "</w:tr></w:tbl>")[0];
  EXPECT_EQ(spans["content"][0]["content"][0]["attrs"], Json::parse(R"({"colspan": 3, "colwidth": [201, 201, 201]})"));
  EXPECT_EQ(spans["content"][1]["content"][0]["content"][0]["content"][0]["text"], "x");
  // An automatic width counts as none, and with no span either the `attrs` key is left out.
  const Json automatic =
      blocks("<w:tbl><w:tr>" + cell("a", R"(<w:tcW w:type="auto" w:w="0"/>)") + "</w:tr></w:tbl>")[0];
  EXPECT_FALSE(automatic["content"][0]["content"][0].contains("attrs"));
  // With no rows to contradict them, the flags for rows are true.
  EXPECT_EQ(blocks("<w:tbl/>")[0], Json::parse(R"({"type": "table", "content": [],
      "attrs": {"threeLine": true, "repeatHeader": true, "cantSplit": true}})"));
  // The second and third rows hold nothing but continuations, so they are dropped and four rows
  // become two. The span of the first cell still counts them and stays 3.
  const Json only_merged =
      blocks("<w:tbl><w:tr>" + cell("top", restart) + "</w:tr><w:tr>" + cell("", next) + "</w:tr><w:tr>" +
             cell("", next) + "</w:tr><w:tr>" + cell("end") + "</w:tr></w:tbl>")[0];
  EXPECT_EQ(only_merged["content"].items().size(), 2u);
  EXPECT_EQ(only_merged["content"][0]["content"][0]["attrs"]["rowspan"], 3);
}

TEST_F(Import, ItsFailuresAreOneMessage) {
  // Three stages fail in turn: bytes that are no archive, an archive without the main part, and a
  // main part without a body.
  EXPECT_THAT(error_with_package(app, "docx_import_ooxml", "not a zip"), testing::StartsWith("无效的 .docx 压缩包: "));
  ZipWriter writer;
  writer.add("word/other.xml", "<a/>");
  EXPECT_EQ(error_with_package(app, "docx_import_ooxml", writer.finish()), "DOCX 缺少 word/document.xml");
  ZipWriter bodiless;
  bodiless.add("word/document.xml", "<w:document/>");
  EXPECT_EQ(error_with_package(app, "docx_import_ooxml", bodiless.finish()), "DOCX 缺少 w:body");
  // Unreadable styles are not a failure: the text still arrives. The package is built directly
  // because `import` would add its own styles.
  const std::string damaged_styles = docx_of(paragraph(run("kept")), {{"word/styles.xml", "<w:styles"}});
  EXPECT_EQ(call_with_package(app, "docx_import_ooxml", damaged_styles)["doc"]["content"][0]["content"][0]["text"],
            "kept");
}

}  // namespace
}  // namespace orvanta::test
