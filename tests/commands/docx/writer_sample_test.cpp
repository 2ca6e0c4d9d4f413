// A document that LibreOffice wrote (see fixtures/make_writer_sample.py): what the editor can hold arrives, and the
// inspection names the rest.
#include <gmock/gmock.h>

#include "base/zip.h"
#include "commands/docx/ooxml/package.h"
#include "commands/docx/ooxml/paragraph_text.h"
#include "docx_fixture.h"

namespace orvanta::test {
namespace {

using testing::ElementsAre;
using testing::StartsWith;

// Each test gets a fresh app and its own import of the sample. Members are initialised in the
// order they are declared, so app and package must stay above imported, whose initialiser uses
// both.
class WriterSample : public testing::Test {
 protected:
  const Json& block(size_t index) const { return imported["doc"]["content"][index]; }

  TestApp app;
  std::string package = fixture("fixtures/writer-sample.docx");
  Json imported = call_with_package(app, "docx_import_ooxml", package);
};

TEST_F(WriterSample, ImportsWhatTheEditorHolds) {
  EXPECT_EQ(imported["title"], "Sample of a writer document");
  const Json& blocks = imported["doc"]["content"];
  // The count is asserted, so a short document ends the test before later lines index blocks that
  // are not there.
  ASSERT_EQ(blocks.items().size(), 11u);
  // Word numbers these headings through their style; they stay headings all the same.
  EXPECT_EQ(block(0)["type"], "heading");
  EXPECT_EQ(block(0)["attrs"]["level"], 1);
  EXPECT_EQ(block(3)["attrs"]["level"], 2);

  const Json& revised = block(2)["content"];
  // The paragraph is split into runs wherever a revision begins or ends, so the changed runs stand
  // at 1 and 3 between plain ones. Deleted words stay in the text and carry a mark with their
  // author.
  EXPECT_EQ(revised[1]["marks"][0]["type"], "trackInsert");
  EXPECT_EQ(revised[1]["marks"][0]["attrs"]["author"], "Alice Reviewer");
  EXPECT_EQ(revised[3]["marks"][0]["type"], "trackDelete");
  EXPECT_EQ(revised[3]["marks"][0]["attrs"]["author"], "Bob Editor");
  EXPECT_EQ(revised[3]["text"], "obsolete words");

  // The nested item joins its list, which stays flat.
  EXPECT_EQ(block(4)["type"], "orderedList");
  EXPECT_EQ(block(4)["content"].items().size(), 3u);
  // The path leads from the second list item through its paragraph to the text node.
  EXPECT_EQ(block(4)["content"][1]["content"][0]["content"][0]["text"], "Nested item");

  const Json& rows = block(6)["content"];
  ASSERT_EQ(rows.items().size(), 3u);
  EXPECT_EQ(rows[0]["content"][0]["attrs"]["colspan"], 2);
  EXPECT_EQ(rows[0]["content"][0]["type"], "tableHeader");
  // A vertical merge becomes a rowspan on its first cell, and the row below leaves the covered
  // cell out. That row therefore has two cells, and its first is the one holding "H".
  EXPECT_EQ(rows[1]["content"][0]["attrs"]["rowspan"], 2);
  EXPECT_EQ(rows[2]["content"].items().size(), 2u);
  EXPECT_EQ(rows[2]["content"][0]["content"][0]["content"][0]["text"], "H");

  // The picture is carried inside the document as a data URI, so no separate file is needed.
  EXPECT_THAT(block(7)["content"][0]["attrs"]["src"].text(), StartsWith("data:image/png;base64,iVBORw0KGgo"));
  const Json& equation = block(8)["content"][1];
  EXPECT_EQ(equation["type"], "mathInline");
  // The equation keeps its original markup for the export, while the LaTeX text stays empty. An
  // inline equation has no "display" attribute at all, not one set to false.
  EXPECT_THAT(equation["attrs"]["rawOmml"].text(), StartsWith("<m:oMath"));
  EXPECT_EQ(equation["attrs"]["latex"], "");
  EXPECT_FALSE(equation["attrs"].contains("display"));

  EXPECT_EQ(block(9)["content"][0]["text"], "A paragraph that holds a text box.");
  EXPECT_EQ(block(9)["content"].items().size(), 1u) << "the text box's own words are not imported";
  EXPECT_EQ(block(10)["content"][0]["text"], "After the section break, on a landscape page.");
}

TEST_F(WriterSample, TheInspectionNamesTheRest) {
  const Json& inspection = imported["inspection"];
  // The order of the labels is part of the expectation, and so is the count written into each one.
  EXPECT_THAT(inspection["lost_features"].get<std::vector<std::string>>(),
              ElementsAre("原生 Word 公式 (1 处)", "域代码 / 引文域 (4 处)", "脚注 / 尾注 (1 处)", "合并单元格 (3 处)",
                          "审阅批注 (1 条)", "矢量图形 / 嵌入对象 (3 处)"));
  EXPECT_EQ(inspection["reasons"], inspection["lost_features"]);
  EXPECT_EQ(inspection["track_change_count"], 2);
  EXPECT_EQ(inspection["image_count"], 1);
  // The totals agree with each other: four drawings are the one image plus the three vector or
  // embedded objects listed above.
  EXPECT_EQ(inspection["counts"]["drawings"], 4);
  // Import and inspection are separate commands, and both must report the same package in the same
  // way.
  EXPECT_EQ(inspection, call_with_package(app, "docx_inspect_ooxml", package));
}

TEST_F(WriterSample, ParagraphsAreNumberedAsTheBodyListsThem) {
  using namespace docx;
  const ZipReader archive(package);
  uint64_t total = 0;
  const XmlDocument document = parse_xml_document(*read_docx_part_text(archive, "word/document.xml", total));
  const XmlElement& body = *xml_find_child(document.root, "body");
  // The locators are computed here directly from the body, to be compared with what the command
  // reports for the same package.
  const auto locators = collect_body_paragraphs(body);

  const Json extraction = call_with_package(app, "docx_extract_paragraphs", package);
  EXPECT_EQ(extraction["total_paragraphs"], locators.size());
  std::map<std::string, Json> by_text;
  for (const Json& record : extraction["paragraphs"].items()) {
    // pIndex is a position in the locator list, and the locator's path leads back to the element.
    // If the two numberings drifted apart, a later edit by index would reach the wrong paragraph.
    const size_t index = *record["pIndex"].as_uint();
    EXPECT_EQ(record["text"], paragraph_plain_text(*element_at(body, locators[index].path)));
    // Records are keyed by their text for the checks below; where a text occurs twice, the later
    // record replaces the earlier one.
    by_text[record["text"].text()] = record;
  }
  EXPECT_FALSE(by_text.contains("Words in a text box"));
  EXPECT_EQ(by_text["Sample of a writer document"]["role"], "heading");
  EXPECT_EQ(by_text["Plain text with a field on page 1, a footnote and a comment."]["lockReason"],
            "含插图/公式/域代码/批注");
  // Tracked changes alone do not lock a paragraph, whereas a field, a note or a comment does, as
  // the check above shows.
  EXPECT_EQ(by_text["Revised by two: inserted words and the rest."]["lockedByDefault"], false);
  EXPECT_EQ(by_text["Energy is E=mc2 in the text."]["hasNonText"], true);
  EXPECT_EQ(by_text["Down two"]["role"], "table_cell");
  // This cell is locked for being short, not for anything it contains.
  EXPECT_EQ(by_text["Down two"]["lockReason"], "表格表头/短项单元格");
  EXPECT_EQ(by_text["A paragraph that holds a text box."]["lockedByDefault"], true);
  EXPECT_THAT(extraction["plain_text"].text(), testing::HasSubstr("| Across two | C |\n\n| Down two | E | F |"));
  EXPECT_EQ(extraction["sections"].items().size(), 1u);
}

}  // namespace
}  // namespace orvanta::test
