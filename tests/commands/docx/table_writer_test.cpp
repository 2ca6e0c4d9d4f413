// The table writer's widths, rules and merges.
#include <gmock/gmock.h>

#include "commands/docx/export/table_writer.h"

namespace orvanta::test {
namespace {

using docx::XmlElement;

TEST(TableWriter, ColumnWidthsFollowStoredWidthsOrTextLengths) {
  using Twips = std::vector<int64_t>;
  // Widths that add up to more than 1 are shares of their sum: 9000 / 4 gives 2250 for each unit.
  EXPECT_EQ(docx::known_widths_to_column_twips({1, 1, 2}, 9000), (Twips{2250, 2250, 4500}));
  // Widths that add up to 1 or less are fractions of the full width and are not stretched, so 0.2
  // and 0.3 fill just 4500 of 9000.
  EXPECT_EQ(docx::known_widths_to_column_twips({0.2, 0.3}, 9000), (Twips{1800, 2700}));
  // A zero width rises to the minimum of 720, which takes the sum past 9000.
  EXPECT_EQ(docx::known_widths_to_column_twips({0, 1}, 9000), (Twips{720, 9000}));
  // 6 of 68 is about 0.088 and is raised to 0.18. The shares then add up to about 1.184 and are
  // scaled back, which gives 1369 for each narrow column and 6262 for the wide one.
  EXPECT_EQ(docx::weights_to_column_twips({56, 6, 6}, 0.18, 9000), (Twips{6262, 1369, 1369}));
  // Equal shares would be 750, but a column gets at least 900, so the table grows to 10800.
  EXPECT_EQ(docx::weights_to_column_twips(std::vector<double>(12, 5), 0.85 / 12, 9000), Twips(12, 900));
}

std::string text_of(const XmlElement& element) {
  std::string out;
  docx::write_xml_element(element, out);
  return out;
}

TEST(TableWriter, ThreeRulesMergesAndAHeaderRow) {
  EXPECT_EQ(text_of(docx::cell_borders(true, 1, true, true)),
            R"(<w:tcBorders><w:top w:val="single" w:sz="12" w:space="0" w:color="000000"/>)"
            R"(<w:left w:val="none" w:sz="0" w:space="0" w:color="auto"/>)"
            R"(<w:bottom w:val="single" w:sz="12" w:space="0" w:color="000000"/>)"
            R"(<w:right w:val="none" w:sz="0" w:space="0" w:color="auto"/></w:tcBorders>)");
  const Json cell = Json::parse(R"({"type": "tableCell", "content": [{"type": "paragraph",
                                    "content": [{"type": "text", "text": "x"}]}]})");
  // The tall cell covers the first column of row two, so that row lists one cell and the writer
  // has to add the continuing one itself.
  Json tall = cell;
  tall.set("attrs", Json::parse(R"({"rowspan": 2})"));
  const Json table = Json::object(
      {{"type", "table"},
       {"content", Json::array({Json::object({{"type", "tableRow"}, {"content", Json::array({tall, cell})}}),
                                Json::object({{"type", "tableRow"}, {"content", Json::array({cell})}})})}});
  docx::ExportState state;
  const auto written = docx::write_table_block(table, docx::make_export_context(Json()), state);
  ASSERT_TRUE(written);
  const std::string xml = text_of(*written);
  EXPECT_THAT(xml, testing::HasSubstr(R"(<w:tblW w:w="9026" w:type="dxa"/>)"));
  EXPECT_THAT(xml, testing::HasSubstr(R"(<w:vMerge w:val="restart"/>)"));
  // A vMerge without a value continues the merge started above it.
  EXPECT_THAT(xml, testing::HasSubstr(R"(<w:vMerge/>)"));
  // The first row repeats as a header although its cells are plain tableCell nodes.
  EXPECT_THAT(xml, testing::HasSubstr(R"(<w:trPr><w:cantSplit/><w:tblHeader/></w:trPr>)"));
  EXPECT_THAT(xml, testing::HasSubstr(R"(<w:tcMar><w:top w:w="90" w:type="dxa"/>)"));
  // A table without rows yields no element instead of an empty one.
  EXPECT_FALSE(docx::write_table_block(Json::parse(R"({"type": "table", "content": []})"),
                                       docx::make_export_context(Json()), state));
}

}  // namespace
}  // namespace orvanta::test
