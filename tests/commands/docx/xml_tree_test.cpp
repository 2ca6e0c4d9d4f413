/*
 * Parses XML text into a tree and checks the tree, the text written back from it and the errors
 * for malformed input. round_trip joins parser and writer, so most writing cases compare plain
 * strings, while a few build elements by hand to reach states that parsing does not produce. The
 * last tests go a level higher and read Word paragraphs from such trees: first the text of one
 * paragraph, then the list of paragraphs in a body with the path to each.
 */
#include <gmock/gmock.h>

#include "commands/docx/ooxml/paragraph_text.h"
#include "commands/docx/ooxml/xml_tree.h"
#include "support/checks.h"

namespace orvanta::test {
namespace {

using namespace docx;

// The writer puts this declaration first when the input had none.
constexpr std::string_view kDeclaration = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";

std::string repeat(std::string_view piece, size_t times) {
  std::string text;
  for (size_t count = 0; count < times; ++count) text += piece;
  return text;
}

std::string round_trip(std::string_view text) { return write_xml_document(parse_xml_document(text)); }

TEST(XmlTree, WritesBackWhatItRead) {
  // Character references are resolved, but an unknown entity such as &nbsp; stays as literal text
  // and its ampersand is escaped. The DOCTYPE is dropped, so the entity it declares is not
  // expanded either. A second root, comments outside the root and the byte order mark disappear,
  // while whitespace, comments and CDATA inside the root are kept.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"<a>x &amp; y</a>", "<a>x &amp; y</a>"},
      {"<a>&nbsp;</a>", "<a>&amp;nbsp;</a>"},
      {"<a>&#x41;&#66;</a>", "<a>AB</a>"},
      {R"(<w:p xmlns:w="u"></w:p>)", R"(<w:p xmlns:w="u"/>)"},
      {"<a/><b/>", "<a/>"},
      {" <!-- c --> <a/>", "<a/>"},
      {R"(<w:t xml:space="preserve">  </w:t>)", R"(<w:t xml:space="preserve">  </w:t>)"},
      {"<a q='\"&apos;'>\"'</a>", "<a q=\"&quot;&apos;\">&quot;&apos;</a>"},
      {"<a><!-- x&y --><![CDATA[<b>]]><?pi data?></a>", "<a><!-- x&amp;y --><![CDATA[<b>]]><?pi data?></a>"},
      {"<a>\r\n\t</a>", "<a>\r\n\t</a>"},
      {"<!DOCTYPE a [<!ENTITY e \"boom\">]><a>&e;</a>", "<a>&amp;e;</a>"},
      {"\xEF\xBB\xBF<a b=\"1\" c=\"2\"/>", "<a b=\"1\" c=\"2\"/>"},
  };
  for (const auto& [text, written] : cases)
    EXPECT_EQ(round_trip(text), fmt::format("{}{}", kDeclaration, written)) << text;
  // An existing declaration keeps its own attributes and gains no others; just the quotes are
  // normalised.
  EXPECT_EQ(round_trip(R"(<?xml version="1.0"?><a/>)"), R"(<?xml version="1.0"?><a/>)");
  EXPECT_EQ(round_trip("<?xml version='1.1' standalone='no'?><a/>"), R"(<?xml version="1.1" standalone="no"?><a/>)");
}

TEST(XmlTree, MergesTextAndReferencesIntoOneNode) {
  const XmlDocument document = parse_xml_document("<a>x &amp; y</a>");
  // A reference does not split the text, so readers find one node and need not join pieces.
  ASSERT_EQ(document.root.children.size(), 1u);
  EXPECT_EQ(std::get<XmlText>(document.root.children[0].value).text, "x & y");
}

TEST(XmlTree, RefusesWhatIsNotWellFormed) {
  // An unknown entity is an error inside an attribute value, although the same thing is tolerated
  // in text. Elements left open at the end of the input are reported as a missing root.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"<a b=\"&foo;\"/>", "XML 属性值转义失败: "},
      {"<a b=\"1\" b=\"2\"/>", "XML 属性解析失败: "},
      {"<a b=1/>", "XML 属性解析失败: "},
      {"<a b\xfe=\"1\" b\xff=\"2\"/>", "XML 属性解析失败: "},
      {"<a><b></a>", "XML 解析错误: "},
      {"</a>", "XML 解析错误: "},
      {"<a>&#1;</a>", "XML 字符实体解析失败: "},
      {"<a><b>", "XML 文档缺少根元素"},
      {R"(<?xml version="1.0"?>)", "XML 文档缺少根元素"},
      {R"(<?xml encoding="UTF-8"?><a/>)", "XML 声明的第一个属性必须是 version"},
      {"<a>\xff</a>", "XML 文本解码失败: "},
  };
  for (const auto& [text, message] : cases) {
    // The text is copied into the capture under its own name because a C++17 lambda cannot capture
    // a structured binding.
    EXPECT_THAT(error_of([&, text = text] { parse_xml_document(text); }), testing::StartsWith(message)) << text;
  }
}

TEST(XmlTree, BoundsItsDepth) {
  const auto nested = [](size_t depth) { return repeat("<a>", depth) + repeat("</a>", depth); };
  EXPECT_NO_THROW(parse_xml_document(nested(kMaxXmlDepth)));
  EXPECT_EQ(error_of([&] { parse_xml_document(nested(kMaxXmlDepth + 1)); }),
            "XML 解析错误: elements nest deeper than 256 levels");
  // None of these elements is closed, yet the error is about depth and not about a missing root,
  // so the limit is applied while reading and not at the end.
  EXPECT_EQ(error_of([&] { parse_xml_document(repeat("<a>", 100'000)); }),
            "XML 解析错误: elements nest deeper than 256 levels");
}

TEST(XmlTree, WritesWithoutTheCharactersXmlForbids) {
  XmlElement element = xml_element_new("w:t");
  // The control character and U+FFFF (EF BF BF in UTF-8) are left out on writing, while tab,
  // carriage return and line feed remain.
  xml_push_text(element, "a\x01\tb\xEF\xBF\xBF\r\n");
  xml_set_attr(element, "v", "\x02x");
  std::string out;
  write_xml_element(element, out);
  EXPECT_EQ(out, "<w:t v=\"x\">a\tb\r\n</w:t>");
  XmlElement empty_text = xml_element_new("w:p");
  // An empty text node still counts as a child, so the element gets separate opening and closing
  // tags instead of the short form.
  xml_push_text(empty_text, "");
  out.clear();
  write_xml_element(empty_text, out);
  EXPECT_EQ(out, "<w:p></w:p>");
}

TEST(XmlTree, FindsAttributesByFullThenLocalName) {
  // An exact match on the whole name comes first, so "type" finds the plain attribute although
  // w:type stands before it. The prefix is ignored when there is no exact match.
  XmlElement element = parse_xml_document(R"(<w:br w:type="Page" type="x"/>)").root;
  EXPECT_EQ(xml_get_attr(element, "type"), "x");
  EXPECT_EQ(xml_get_attr(element, "w:type"), "Page");
  element = parse_xml_document(R"(<w:br w:type="Page"/>)").root;
  EXPECT_EQ(xml_get_attr(element, "type"), "Page");
  // The value is compared without regard to case, so "Page" counts as a page break.
  EXPECT_TRUE(has_page_break(element));
  xml_set_attr(element, "w:type", "column");
  EXPECT_FALSE(has_page_break(element));
  EXPECT_EQ(xml_local_name("{urn}tag"), "tag");
  // A colon takes precedence over the closing brace, so a colon inside the braces is where the
  // name is cut.
  EXPECT_EQ(xml_local_name("{urn:x}tag"), "x}tag");
}

TEST(ParagraphText, ShowsWhatAReaderSees) {
  const XmlElement paragraph =
      parse_xml_document(
          R"(<w:p xmlns:w="w"><w:r><w:t>a</w:t><w:tab/><w:t>b</w:t><w:br/><w:br w:type="page"/></w:r>)"
          R"(<w:del><w:r><w:delText>gone</w:delText></w:r></w:del><w:ins><w:r><w:t>new</w:t></w:r></w:ins>)"
          R"(<w:sdt><w:sdtContent><w:r><w:t>hidden</w:t></w:r></w:sdtContent></w:sdt>)"
          R"(<w:hyperlink><w:r><w:t> link </w:t></w:r></w:hyperlink><m:oMath><m:r><m:t>x</m:t></m:r></m:oMath></w:p>)")
          .root;
  // A tab and a line break become characters, while the page break adds nothing. Deleted text and
  // the content control are skipped; inserted text, the link with its spaces and the letters of
  // the formula are kept.
  EXPECT_EQ(paragraph_plain_text(paragraph), "a\tb\nnew link x");
  EXPECT_TRUE(has_protected_inline_content(paragraph));
}

TEST(ParagraphText, ListsTheBodyParagraphsInDocumentOrder) {
  const XmlDocument document = parse_xml_document(
      "<w:body><w:p/><w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>"
      "<w:sdt><w:sdtContent><w:p/></w:sdtContent></w:sdt><w:p><w:r><w:txbxContent><w:p/></w:txbxContent></w:r></w:p>"
      "<w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl></w:body>");
  const auto found = collect_body_paragraphs(document.root);
  // The paragraph in the content control is counted, but the one inside the text box is not, which
  // makes six.
  ASSERT_EQ(found.size(), 6u);
  EXPECT_EQ(found[0].path, std::vector<size_t>{0});
  EXPECT_FALSE(found[0].in_table);
  // Table rows are counted from 1 and the count runs on through the body, so the single row of the
  // second table is 3.
  EXPECT_EQ(found[1].table_row, 1u);
  EXPECT_EQ(found[2].table_row, 2u);
  // A path holds child positions from the body down: table 1, row 1, cell 0, paragraph 0.
  EXPECT_EQ(found[2].path, (std::vector<size_t>{1, 1, 0, 0}));
  EXPECT_FALSE(found[3].in_table);
  EXPECT_EQ(found[5].table_row, 3u);
}

}  // namespace
}  // namespace orvanta::test
