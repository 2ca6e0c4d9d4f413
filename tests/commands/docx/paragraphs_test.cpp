/*
 * Checks how docx_extract_paragraphs numbers, classifies and groups the paragraphs of a document.
 * Each test joins small pieces of WordprocessingML into a body, wraps it into a package and reads
 * the JSON reply of the command. The records carry index, role and lock reason, and the sections
 * sum up those same records.
 */
#include <fmt/core.h>
#include <gmock/gmock.h>

#include "docx_fixture.h"

namespace orvanta::test {
namespace {

// Both arguments go into the XML unescaped, so properties can be markup, and text must not contain
// characters such as & or <.
std::string text_paragraph(std::string_view text, std::string_view properties = "") {
  return fmt::format("<w:p><w:pPr>{}</w:pPr><w:r><w:t>{}</w:t></w:r></w:p>", properties, text);
}

class Paragraphs : public testing::Test {
 protected:
  Json extract(std::string_view body) { return call_with_package(app, "docx_extract_paragraphs", docx_of(body)); }

  TestApp app;
};

TEST_F(Paragraphs, AreNumberedAsTheBodyListsThem) {
  const Json reply = extract("<w:p/>" + text_paragraph("Intro") + "<w:tbl><w:tr><w:tc>" + text_paragraph("A") +
                             "</w:tc><w:tc>" + text_paragraph("B") + text_paragraph("B2") + "</w:tc></w:tr></w:tbl>" +
                             "<w:p><w:r><w:txbxContent>" + text_paragraph("boxed") + "</w:txbxContent></w:r></w:p>" +
                             "<w:sdt><w:sdtContent>" + text_paragraph("controlled") + "</w:sdtContent></w:sdt>");
  // The seven are the empty paragraph (0), Intro (1), A (2), B (3), B2 (4), the paragraph that
  // holds the text box (5) and the controlled one (6). The boxed paragraph gets no number of its
  // own.
  EXPECT_EQ(reply["total_paragraphs"], 7);
  std::vector<uint64_t> indexes;
  for (const Json& record : reply["paragraphs"].items()) indexes.push_back(*record["pIndex"].as_uint());
  // Paragraphs 0 and 5 use up a number but give no record, so a record's position in the list is
  // not its pIndex.
  EXPECT_THAT(indexes, testing::ElementsAre(1, 2, 3, 4, 6));
  EXPECT_EQ(reply["paragraphs"][0]["id"], "p_1");
  // A table row becomes one line, and the two paragraphs of the second cell stand there as if they
  // were two cells.
  EXPECT_EQ(reply["plain_text"], "Intro\n\n| A | B | B2 |\n\ncontrolled");
  EXPECT_EQ(reply["paragraphs"][1]["inTable"], true);
  EXPECT_FALSE(reply["paragraphs"][0].contains("inTable"));
}

TEST_F(Paragraphs, RolesLocksAndSections) {
  const std::string picture = "<w:p><w:r><w:t>Look</w:t></w:r><w:r><w:drawing/></w:r></w:p>";
  // The same drawing as in the picture above, but the text starts with a figure number, and that
  // makes it a caption instead of body text.
  const std::string captioned = "<w:p><w:r><w:t>图2 结构</w:t></w:r><w:r><w:drawing/></w:r></w:p>";
  const Json reply = extract(text_paragraph("Report", R"(<w:pStyle w:val="Title"/>)") + text_paragraph("2.1 方法") +
                             text_paragraph("Body text.") + picture + captioned + text_paragraph("config.yaml") +
                             text_paragraph("参考文献") + text_paragraph("[1] Zhang San. Title. Journal, 2020.") +
                             text_paragraph("附录") + text_paragraph("Appendix text, not a reference."));
  std::vector<std::string> roles, reasons;
  for (const Json& record : reply["paragraphs"].items()) {
    roles.push_back(record["role"].text());
    reasons.push_back(record["lockReason"].is_null() ? "-" : record["lockReason"].text());
  }
  // "2.1 方法" has no style, so its number alone makes it a heading. The last paragraph is body
  // again because the heading 附录 ends the references.
  EXPECT_THAT(roles, testing::ElementsAre("title", "heading", "body", "body", "caption", "code", "heading", "reference",
                                          "heading", "body"));
  EXPECT_THAT(reasons, testing::ElementsAre("-", "-", "-", "含插图/公式/域代码/批注", "图/表题注", "代码/路径条目", "-",
                                            "参考文献", "-", "-"));
  // Level-1 headings exist (参考文献, 附录), so only they open sections.
  std::vector<std::string> sections;
  for (const Json& section : reply["sections"].items())
    sections.push_back(section["id"].text() + " " + section["title"].text());
  EXPECT_THAT(sections, testing::ElementsAre("sec_0 文档开头", "sec_1 参考文献", "sec_2 附录"));
  // The six paragraphs before 参考文献; the picture, the caption and the code line are locked, which
  // leaves three editable.
  EXPECT_EQ(reply["sections"][0]["paragraphCount"], 6);
  EXPECT_EQ(reply["sections"][0]["editableCount"], 3);
  EXPECT_EQ(reply["paragraphs"][0]["headingLevel"], nullptr);
}

TEST_F(Paragraphs, WithoutTopHeadingsTheSecondLevelSplits) {
  // 4 + 60 = 64 characters, so the title is cut to its first 48 both in the section and in the
  // records below it.
  const std::string long_heading = "2.1 " + std::string(60, 'x');
  const Json reply = extract(text_paragraph(long_heading) + text_paragraph("body") + text_paragraph("2.1.3 参数"));
  ASSERT_EQ(reply["sections"].items().size(), 1u);
  EXPECT_EQ(reply["sections"][0]["title"], long_heading.substr(0, 48));
  EXPECT_EQ(reply["paragraphs"][1]["sectionTitle"], long_heading.substr(0, 48));
  // Characters are counted, not bytes: "2.1.3 参数" is 6 + 2 = 8, though its UTF-8 form takes 12
  // bytes.
  EXPECT_EQ(reply["sections"][0]["charCount"], 64 + 4 + 8);
}

}  // namespace
}  // namespace orvanta::test
