// A profile taken from a Word template: names, page and style values converted as the template states them, the two
// settings inferred from the body, the failures that end an extraction, and a round trip through the export.
#include <gmock/gmock.h>

#include "base/crypto.h"
#include "base/zip.h"
#include "commands/docx/template_profile.h"
#include "docx_fixture.h"

namespace orvanta::test {
namespace {

constexpr std::string_view kStylesOpen =
    R"(<?xml version="1.0" encoding="UTF-8"?><w:styles xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)";

std::string styles_xml(std::string_view styles) { return fmt::format("{}{}</w:styles>", kStylesOpen, styles); }

// Both property strings are pasted in as raw XML, so they must be well formed. They may be empty.
std::string paragraph_style(std::string_view id, std::string_view name, std::string_view ppr, std::string_view rpr) {
  return fmt::format(
      R"(<w:style w:type="paragraph" w:styleId="{}"><w:name w:val="{}"/><w:pPr>{}</w:pPr><w:rPr>{}</w:rPr></w:style>)",
      id, name, ppr, rpr);
}

// A missing file name leaves the argument out of the call, which is a different case from sending
// a blank one. The check on "ok" does not stop the test, so a failed call also shows up in the
// comparisons that follow.
Json extract(TestApp& app, std::string_view package, std::optional<std::string_view> file_name = "期刊.docx") {
  Args args = {{"docxBase64", base64_encode(package)}};
  if (file_name) args.emplace_back("fileName", *file_name);
  const Json reply = app.call("docx_extract_template", std::move(args));
  EXPECT_TRUE(reply["ok"].as_bool().value_or(false));
  return reply["profile"];
}

// The text has 45 characters so that the paragraph is long enough to count when the body's indent
// is inferred.
std::string long_text(std::string_view indent) {
  return fmt::format(R"(<w:p><w:pPr>{}</w:pPr><w:r><w:t>{}</w:t></w:r></w:p>)", indent, std::string(45, 'x'));
}

TEST(TemplateProfile, IdentityFromTheFileName) {
  TestApp app;
  const std::string package = docx_of("<w:p/>");
  const Json abc = extract(app, package, "abc.docx");
  // The expected id is a constant, so it must depend on the input alone and not on the time or a
  // random number.
  EXPECT_EQ(abc["id"], "tpl_85963");
  EXPECT_EQ(abc["name"], "模板：abc");
  EXPECT_EQ(abc["shortLabel"], "abc");
  EXPECT_EQ(abc["sourceTemplateName"], "abc.docx");
  // An absent or blank name gets one default, and a name that is empty once its extension is
  // removed gets another. "Thesis.Docx" keeps its ending because of its mixed case, and "docx" has
  // no dot to mark an extension.
  const std::pair<std::optional<std::string_view>, std::string_view> names[] = {
      {std::nullopt, "模板：自定义模板"},   {"   ", "模板：自定义模板"}, {" .docx", "模板：期刊模板"},
      {"Thesis.Docx", "模板：Thesis.Docx"}, {"docx", "模板：docx"},
  };
  for (const auto& [file_name, name] : names) EXPECT_EQ(extract(app, package, file_name)["name"], name) << name;
  // The label is cut to 12 characters, counted as characters and not as bytes: each of these takes
  // three bytes in UTF-8.
  EXPECT_EQ(extract(app, package, "一二三四五六七八九十甲乙丙丁.DOCX")["shortLabel"], "一二三四五六七八九十甲乙");
}

TEST(TemplateProfile, PageAndStylesAsTheTemplateStates) {
  // The styles are found in different ways: id "a" through its name Normal, and Heading2 through
  // its id although its name is "x". The sizes test the number reader: "+36" is accepted as 18 pt,
  // while "21.5" is not a whole number and leaves heading 1 at its built-in 15.
  const std::string styles = styles_xml(
      paragraph_style("a", "Normal",
                      R"(<w:jc w:val="both"/><w:spacing w:after="200" w:line="360"/><w:ind w:firstLine="420"/>)",
                      R"(<w:rFonts w:ascii="Arial" w:eastAsia="仿宋"/><w:sz w:val="21"/>)") +
      paragraph_style("Title", "Title", R"(<w:jc w:val="right"/>)",
                      R"(<w:rFonts w:eastAsia="黑体"/><w:sz w:val="+36"/>)") +
      paragraph_style("2", "heading 1", R"(<w:jc w:val="center"/><w:spacing w:before="240" w:after="120"/>)",
                      R"(<w:rFonts w:eastAsia="楷体"/><w:sz w:val="21.5"/>)") +
      paragraph_style("Heading2", "x", R"(<w:spacing w:line="360" w:lineRule="exact"/>)", R"(<w:sz w:val="28"/>)"));
  // Margins are twips turned into millimetres with one decimal: 1800 / 1440 * 25.4 = 31.75,
  // written as 31.8. The left margin "inf" cannot be converted and becomes null, which the
  // description below repeats.
  const std::string body = R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/>)"
                           R"(<w:pgMar w:top="1800" w:bottom="1440" w:left="inf" w:right="1134"/></w:sectPr>)";
  TestApp app;
  const Json p = extract(app, docx_of(body, {{"word/styles.xml", styles}}), "学报.docx");
  // Comparing the dumps also fixes the key order and the form of each number, such as 297.0
  // against 297.
  EXPECT_EQ(
      p["page"].dump(),
      R"({"bottomMm":25.4,"heightMm":297.0,"leftMm":null,"rightMm":20.0,"showPageNumbers":true,"topMm":31.8,"widthMm":210.0})");
  // The heading font comes from the Title style, not from heading 1, which names 楷体.
  EXPECT_EQ(p["fonts"].dump(),
            R"({"asciiBody":"Arial","asciiHeading":"Times New Roman","eastAsiaBody":"仿宋","eastAsiaHeading":"黑体"})");
  // At 10.5 pt one character is 210 twips wide, so an indent of 420 is 2 characters. A line value
  // of 360 over 240 gives 1.5, and 200 twips after the paragraph are 10 pt. The space before is
  // not stated and keeps its built-in 0.
  EXPECT_EQ(
      p["body"].dump(),
      R"({"alignment":"justify","firstLineIndentChars":2,"lineSpacing":1.5,"sizePt":10.5,"spaceAfterPt":10.0,"spaceBeforePt":0})");
  EXPECT_EQ(p["title"]["sizePt"].dump(), "18.0");
  // Right alignment is not taken over, so the title keeps its built-in centring.
  EXPECT_EQ(p["title"]["align"], "center");
  EXPECT_EQ(p["headings"]["h1"].dump(),
            R"({"align":"center","bold":true,"sizePt":15,"spaceAfterPt":6.0,"spaceBeforePt":12.0})");
  EXPECT_EQ(p["headings"]["h2"]["sizePt"].dump(), "14.0");
  EXPECT_EQ(p["description"], "自动提取自 学报.docx：边距 31.8/nullmm，正文 仿宋 10.5pt / 1.5倍行距 / 首行缩进 2 字符");
}

TEST(TemplateProfile, StyleLookupAndProperties) {
  const std::string styles = styles_xml(
      R"(<w:style w:styleId="x"><w:name w:val="标题 1"/><w:rPr><w:rFonts w:eastAsia="隶书"/></w:rPr></w:style>)"
      R"(<w:style w:styleId="NORMAL"/><w:style w:styleId="Normal"><w:rPr><w:sz w:val="30"/></w:rPr></w:style>)");
  // The lookup returns pointers into this tree, so the document must outlive them.
  const docx::XmlDocument parsed = docx::parse_xml_document(styles);
  EXPECT_EQ(docx::find_template_style(&parsed.root, {"Heading 1", "Heading1", "标题 1"}),
            &std::get<docx::XmlElement>(parsed.root.children[0].value));
  // The first in document order wins, compared without case.
  EXPECT_TRUE(docx::find_template_style(&parsed.root, {"normal"})->children.empty());
  // A null root, as when there are no styles, is accepted and finds nothing.
  EXPECT_EQ(docx::find_template_style(nullptr, {"Normal"}), nullptr);

  const auto properties = [](std::string_view ppr, std::string_view rpr) {
    // The parsed style ends with the lambda while the properties are read afterwards, so they must
    // own their text.
    const docx::XmlDocument style = docx::parse_xml_document(paragraph_style("s", "s", ppr, rpr));
    return docx::read_style_properties(&style.root);
  };
  // 200 / 240 would be a line spacing of about 0.83, which is dropped.
  EXPECT_EQ(properties(R"(<w:spacing w:line="200"/>)", "").line_spacing, std::nullopt);
  // Indents counted in characters are stored in hundredths, so 200 is 2.0.
  EXPECT_EQ(properties(R"(<w:ind w:firstLineChars="200"/>)", "").first_line_indent_chars->dump(), "2.0");
  // At 12 pt a character is 240 twips wide, so 300 twips is 1.25 characters and gives no indent.
  // The next case has no size and 280 twips, and is taken as 2.
  EXPECT_EQ(properties(R"(<w:ind w:firstLine="300"/>)", R"(<w:sz w:val="24"/>)").first_line_indent_chars, std::nullopt);
  EXPECT_EQ(properties(R"(<w:ind w:firstLine="280"/>)", "").first_line_indent_chars, Json(2));
  EXPECT_EQ(properties("", R"(<w:sz w:val="-4"/>)").size_pt, std::nullopt);
  // An ascii attribute that is present but empty stops the search, so hAnsi is not consulted. It
  // is used when ascii is absent, as the next check shows.
  EXPECT_EQ(properties("", R"(<w:rFonts w:ascii="" w:hAnsi="Arial"/>)").ascii, std::nullopt);
  EXPECT_EQ(properties("", R"(<w:rFonts w:hAnsi="Arial"/>)").ascii, "Arial");
  EXPECT_EQ(properties(R"(<w:jc w:val="right"/>)", "").align, std::nullopt);
}

TEST(TemplateProfile, HeadingFontWithoutTitleAndBodyInference) {
  TestApp app;
  // Without a Title style, heading 1 supplies the heading font.
  const std::string heading_only =
      styles_xml(paragraph_style("Heading1", "heading 1", "", R"(<w:rFonts w:eastAsia="楷体"/>)"));
  EXPECT_EQ(extract(app, docx_of("<w:p/>", {{"word/styles.xml", heading_only}}))["fonts"]["eastAsiaHeading"], "楷体");

  const std::string indented = long_text(R"(<w:ind w:firstLine="420"/>)"), flat = long_text("");
  const std::string short_line = "<w:p><w:r><w:t>短</w:t></w:r></w:p>";
  const auto indent = [&](const std::string& body) {
    return extract(app, docx_of(body))["body"]["firstLineIndentChars"].dump();
  };
  // Two of the four long paragraphs are indented, and half is enough for 2. The short line is left
  // out of the count. One in four gives 0.
  EXPECT_EQ(indent(indented + indented + flat + flat + short_line), "2");
  EXPECT_EQ(indent(indented + flat + flat + flat), "0");
  // Two long paragraphs are too few to judge by, so the built-in 2 stays although neither is
  // indented.
  EXPECT_EQ(indent(flat + flat), "2");
  // An indent given in characters counts like one given in twips, so two of three are indented.
  EXPECT_EQ(indent(long_text(R"(<w:ind w:firstLineChars="100"/>)") + indented + flat), "2");

  const std::string grid =
      R"(<w:tbl><w:tblPr><w:tblBorders><w:insideV w:val="single"/></w:tblBorders></w:tblPr></w:tbl>)";
  const std::string plain = "<w:tbl/>";
  const auto three_line = [&](const std::string& body) { return extract(app, docx_of(body))["table"]["threeLine"]; };
  EXPECT_EQ(three_line("<w:p/>"), true);
  // Grid tables must outnumber the plain ones to turn the setting off: two of three do, but one of
  // two does not. A body without tables keeps the built-in true.
  EXPECT_EQ(three_line(plain + grid + grid), false);
  EXPECT_EQ(three_line(plain + grid), true);
}

TEST(TemplateProfile, FailuresEndTheExtraction) {
  TestApp app;
  const auto error = [&](std::string_view package) {
    return error_with_package(app, "docx_extract_template", package);
  };
  // Just the start is compared, since the rest of the message carries the detail of the failure.
  EXPECT_THAT(error("not a zip"), testing::StartsWith("打开模板 .docx 失败: "));
  ZipWriter no_document;
  no_document.add("word/styles.xml", styles_xml(""));
  EXPECT_EQ(error(no_document.finish()), "模板 DOCX 缺少 word/document.xml");
  // A damaged styles part ends the extraction, whereas the importer's load_style_map answers such
  // damage with an empty map.
  EXPECT_THAT(error(docx_of("<w:p/>", {{"word/styles.xml", "<w:styles>"}})), testing::StartsWith("XML"));
  EXPECT_EQ(app.error("docx_extract_template", {{"fileName", "a.docx"}}), "Missing file_path or docx_base64");
  EXPECT_EQ(app.error("docx_extract_template", {{"filePath", "a.doc"}}),
            "Access denied: only .docx files are permitted");
}

TEST(TemplateProfile, ExportedWithTheProfileGivesItBack) {
  TestApp app;
  const std::string styles = styles_xml(
      paragraph_style("Normal", "Normal", "", R"(<w:rFonts w:ascii="Arial" w:eastAsia="仿宋"/><w:sz w:val="24"/>)"));
  const std::string body = R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/>)"
                           R"(<w:pgMar w:top="2098" w:bottom="1984" w:left="1587" w:right="1474"/></w:sectPr>)";
  const Json first = extract(app, docx_of(body, {{"word/styles.xml", styles}}), "学报模板.docx");
  Json::Array blocks;
  // Four paragraphs of 60 characters give the second extraction enough long text to infer the
  // indent from the exported body.
  for (int i = 0; i < 4; ++i) {
    blocks.push_back(
        Json::object({{"type", "paragraph"},
                      {"content", Json::array({Json::object({{"type", "text"}, {"text", std::string(60, 'y')}})})}}));
  }
  const Json exported =
      app.call("docx_export_ooxml",
               {{"doc", Json::object({{"type", "doc"}, {"content", Json(std::move(blocks))}})}, {"profile", first}});
  const Json second = extract(app, base64_decode(exported["docx_base64"].text()), "学报模板.docx");
  // The first pair is spelled out because the element type of the list is deduced from it; bare
  // braces alone would give the compiler nothing to deduce.
  for (const auto& [group, key] : {std::pair{"page", "topMm"},
                                   {"page", "bottomMm"},
                                   {"page", "leftMm"},
                                   {"page", "rightMm"},
                                   {"page", "widthMm"},
                                   {"page", "heightMm"},
                                   {"fonts", "eastAsiaBody"},
                                   {"fonts", "asciiBody"},
                                   {"body", "sizePt"},
                                   {"body", "firstLineIndentChars"}}) {
    // Dumps are compared so that a value that changes from 37.0 to 37 on the way is noticed.
    EXPECT_EQ(second[group][key].dump(), first[group][key].dump()) << group << "." << key;
  }
  // These fixed values prove that the template's settings made the trip, since two equal defaults
  // would also satisfy the loop. 2098 twips are 37.0 mm.
  EXPECT_EQ(second["page"]["topMm"].dump(), "37.0");
  EXPECT_EQ(second["fonts"]["eastAsiaBody"], "仿宋");
}

}  // namespace
}  // namespace orvanta::test
