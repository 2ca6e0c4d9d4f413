// The formatting profile: the caller's overrides merge over the built-in profile key by key, and the readers fall
// back whenever a key is missing or holds a value of another type.
#include <gmock/gmock.h>

#include "commands/docx/export/profile.h"

namespace orvanta::test {
namespace {

using docx::json_bool_at;
using docx::json_number_at;
using docx::json_str_at;
using docx::resolve_format_profile;

// A case pairs override text with a check. The check is a plain function pointer, so its lambda
// cannot capture and everything it needs must be written inside it.
struct MergeCase {
  const char* overrides;
  /// Checks on the merged profile.
  void (*check)(const Json& profile);
};

// The first three overrides are valid JSON but not objects, so there are no keys to merge and the
// built-in profile comes back whole.
const MergeCase kMerges[] = {
    {"null", [](const Json& p) { EXPECT_EQ(p, docx::default_format_profile()); }},
    {"[1, 2]", [](const Json& p) { EXPECT_EQ(p, docx::default_format_profile()); }},
    {R"("a string")", [](const Json& p) { EXPECT_EQ(p, docx::default_format_profile()); }},
    {R"({"body": {"sizePt": null}})",
     [](const Json& p) {
       // Null for a known key leaves the built-in 10.5 in place.
       EXPECT_EQ(json_number_at(p, {"body", "sizePt"}, 0), 10.5);
     }},
    {R"({"fonts": null})",
     [](const Json& p) {
       EXPECT_EQ(json_str_at(p, {"fonts", "eastAsiaBody"}, ""), "SimSun");
     }},
    {R"({"fonts": "none"})",
     [](const Json& p) {
       // Unlike null, a string replaces the whole fonts object, so the reader finds no object to
       // step into and returns its fallback.
       EXPECT_EQ(json_str_at(p, {"fonts", "eastAsiaHeading"}, "fallback"), "fallback");
     }},
    {R"({"headings": {"h2": {"sizePt": 14}}})",
     [](const Json& p) {
       // The merge descends two levels: h2 takes the new size 14 but keeps its built-in spacing of
       // 12, and h1 is left alone.
       EXPECT_EQ(json_number_at(p, {"headings", "h2", "sizePt"}, 0), 14);
       EXPECT_EQ(json_number_at(p, {"headings", "h2", "spaceBeforePt"}, 0), 12);
       EXPECT_EQ(json_number_at(p, {"headings", "h1", "sizePt"}, 0), 15);
     }},
    {R"({"headings": {"h5": {"bold": null}}})",
     [](const Json& p) { EXPECT_TRUE(p["headings"]["h5"].contains("bold")) << "an added object is copied whole"; }},
    {R"({"body": {"sizePt": "12"}})",
     [](const Json& p) {
       // The text "12" is stored but not converted to a number. The fallback is 11, which differs
       // from the built-in 10.5, so this also shows that the override replaced the number.
       EXPECT_EQ(json_number_at(p, {"body", "sizePt"}, 11), 11);
     }},
    {R"({"page": {"widthMm": 297}})",
     [](const Json& p) {
       EXPECT_EQ(json_number_at(p, {"page", "widthMm"}, 0), 297);
     }},
    {R"({"table": {"threeLine": false}})",
     [](const Json& p) {
       // Each fallback is the opposite of the expected value, so a missing key would fail the
       // check.
       EXPECT_FALSE(json_bool_at(p, {"table", "threeLine"}, true));
       EXPECT_TRUE(json_bool_at(p, {"table", "headerBold"}, false));
     }},
    {R"({"id": "tpl_1", "extra": {"x": 1}})",
     [](const Json& p) {
       EXPECT_EQ(p["id"], "tpl_1");
       EXPECT_EQ(p["shortLabel"], "中文核心期刊");
       EXPECT_EQ(p["extra"]["x"], 1);
     }},
};

TEST(Profile, OverridesMergeKeyByKeyAndReadersFallBack) {
  for (const MergeCase& item : kMerges) {
    SCOPED_TRACE(item.overrides);
    item.check(resolve_format_profile(Json::parse(item.overrides)));
  }
  const Json built_in = docx::default_format_profile();
  // The indent must stay an integer, since dumps write 2 and 2.0 differently.
  EXPECT_EQ(built_in["body"]["firstLineIndentChars"].is_integer(), true);
  EXPECT_EQ(built_in.dump().find("\"caption\":{\"align\":\"center\",\"bold\":true,\"sizePt\":9.5"),
            built_in.dump().find("\"caption\":{"))
      << "keys in ascending order";
}

}  // namespace
}  // namespace orvanta::test
