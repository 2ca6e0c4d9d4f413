/*
 * Checks the report that `docx_inspect_ooxml` gives on what a package contains: counts, reasons
 * and flags. The fixture's `inspect` packs a body with optional parts and returns the reply. The
 * tests cover what counts, what is left out, and which damaged part fails the call.
 */
#include <gmock/gmock.h>

#include "docx_fixture.h"

namespace orvanta::test {
namespace {

using testing::ElementsAre;

class Inspection : public testing::Test {
 protected:
  Json inspect(std::string_view body, const Parts& parts = {}) {
    return call_with_package(app, "docx_inspect_ooxml", docx_of(body, parts));
  }

  TestApp app;
};

TEST_F(Inspection, TrackedChangesAndPicturesAloneAreNotComplex) {
  // The insertion and the empty deletion make two changes. The drawing holds a picture, so it
  // raises `image_count` and not `drawing_count`, while the plain element count under `counts`
  // still shows it.
  const Json report =
      inspect("<w:p><w:ins><w:r><w:t>a</w:t></w:r></w:ins><w:del/><w:r><w:drawing><a:blip/></w:drawing></w:r></w:p>");
  EXPECT_EQ(report["has_track_changes_or_comments"], true);
  EXPECT_EQ(report["track_change_count"], 2);
  EXPECT_EQ(report["image_count"], 1);
  EXPECT_EQ(report["drawing_count"], 0);
  EXPECT_EQ(report["counts"]["drawings"], 1);
  EXPECT_EQ(report["is_complex_ooxml"], false);
  EXPECT_EQ(report["lost_features"], Json::array());
}

TEST_F(Inspection, GraphicsPartsAndNotesAreComparedNotAdded) {
  // Body and parts describe the same things twice, and the larger count is expected, not the sum.
  // The comments part has 1 and the body has 2 marks, giving 2, not 3. Three real footnotes and
  // three references give 3, with both separators left out. `header2.xml` is empty, so two parts
  // stand against one reference and give 2; the footer counts although it has only a field.
  const Parts parts = {
      {"word/header1.xml", "<w:hdr><w:p><w:r><w:t>Head</w:t></w:r></w:p></w:hdr>"},
      {"word/footer1.xml", "<w:ftr><w:p><w:fldSimple w:instr=\"PAGE\"/></w:p></w:ftr>"},
      {"word/header2.xml", "<w:hdr><w:p/></w:hdr>"},
      {"word/footnotes.xml",
       R"(<w:footnotes><w:footnote w:type="separator"/><w:footnote w:type="continuationSeparator"/>)"
       R"(<w:footnote w:id="1"/><w:footnote w:id="2"/><w:footnote w:id="3"/></w:footnotes>)"},
      {"word/comments.xml", "<w:comments><w:comment/></w:comments>"},
  };
  const Json report = inspect(
      "<w:p><w:r><mc:AlternateContent><mc:Choice><w:drawing/></mc:Choice><mc:Fallback><w:pict/></mc:Fallback>"
      "</mc:AlternateContent></w:r><w:commentRangeStart/><w:r><w:commentReference/></w:r>"
      "<w:r><w:footnoteReference/></w:r><w:r><w:footnoteReference/></w:r><w:r><w:footnoteReference/></w:r></w:p>"
      "<w:sectPr><w:headerReference/></w:sectPr><P/>",
      parts);
  EXPECT_EQ(report["header_footer_count"], 2);
  EXPECT_EQ(report["counts"]["headers_footers"], 1);
  EXPECT_EQ(report["footnote_endnote_count"], 3);
  EXPECT_EQ(report["comment_count"], 2);
  EXPECT_EQ(report["counts"]["paragraphs"], 1) << "a differently cased name is another element";
  EXPECT_THAT(report["reasons"].get<std::vector<std::string>>(),
              ElementsAre("页眉 / 页脚 (2 处)", "脚注 / 尾注 (3 处)", "审阅批注 (2 条)", "矢量图形 / 嵌入对象 (3 处)"));
  EXPECT_EQ(report["is_protected"], true);
}

TEST_F(Inspection, SeparatorsAloneAndOddlyNamedPartsCountNothing) {
  // Three ways to count nothing: a footnotes part with just a separator, a comments part whose
  // name differs in case, and a header that does not parse. The last must not fail the call.
  const Json report =
      inspect("<w:p/>", {{"word/footnotes.xml", R"(<w:footnotes><w:footnote w:type="separator"/></w:footnotes>)"},
                         {"word/Comments.xml", "<w:comments><w:comment/></w:comments>"},
                         {"word/header1.xml", "<w:hdr"}});
  EXPECT_EQ(report["footnote_endnote_count"], 0);
  EXPECT_EQ(report["comment_count"], 0);
  EXPECT_EQ(report["header_footer_count"], 0);
  EXPECT_EQ(report["error"], nullptr);
}

TEST_F(Inspection, TheMainDocumentMustParse) {
  // The paragraph is never closed, which makes the whole main part malformed. Unlike the broken
  // header above, this ends the call with an error.
  EXPECT_THAT(error_with_package(app, "docx_inspect_ooxml", docx_of("<w:p>")), testing::StartsWith("XML 解析错误: "));
}

}  // namespace
}  // namespace orvanta::test
