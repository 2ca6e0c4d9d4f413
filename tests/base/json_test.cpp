/*
 * Pins down how JSON values print, compare and parse, and how they turn into C++ records. Text
 * comes in through the _json literal, Json::parse or parse_stored, and goes out through dump or
 * get; error_of yields the message of a failure, so the wording of errors is part of what is held
 * fixed. Finding is the sample record for the mapping, and its macro declaration decides the key
 * names and defaults that the expectations spell out. Each test builds its own values, so their
 * order does not matter.
 */
#include <gmock/gmock.h>

#include <cmath>

#include "base/record.h"
#include "support/checks.h"

namespace orvanta::test {
namespace {

enum class Level { warning, not_run };
// In JSON not_run is spelled "not-run", while warning keeps its own name.
ORVANTA_ENUM(Level, warning, (not_run, "not-run"))

struct Finding {
  std::string short_code;
  // The type sets the range: 255 is the largest line that can be read, and 256 is refused.
  std::optional<uint8_t> line;
  Level level = Level::warning;
  std::vector<std::string> keys;
  bool operator==(const Finding&) const = default;
};
// The order here is both the order of writing and that of a positional array. Camel case makes
// short_code "shortCode", and "code" is accepted for it when reading. An absent "type" leaves the
// level at warning, and empty keys are not written at all.
ORVANTA_RECORD(Finding, camel_case, (short_code, alias("code")), line, (level, key("type") | or_default),
               (keys, omit_empty))

TEST(Json, SortsFreeObjectsAndKeepsTheOrderOfRecords) {
  Json value = Json::object({{"z", Finding{"A", 3}}, {"a", std::optional<int>()}});
  // The slot for "m" does not exist yet: asking for it creates it, and the first push makes it an
  // array.
  value.slot("m").push_back(1);
  EXPECT_EQ(value.dump(), R"({"a":null,"m":[1],"z":{"shortCode":"A","line":3,"type":"warning"}})");
  EXPECT_EQ(R"({"b":[],"a":{"c":1}})"_json.dump_pretty(), "{\n  \"a\": {\n    \"c\": 1\n  },\n  \"b\": []\n}");
}

// A record keeps its order and a free object sorts its keys; they are equal when their members are, in any order,
// and a record that repeats a key counts each of its members.
TEST(Json, ComparesObjectsWhateverTheOrderOfTheirMembers) {
  const Json sorted = R"({"type":"image","attrs":{"src":"data:x","alt":"a"},"content":[{"text":"t","marks":[]}]})"_json;
  const Json record = Json::record({{"content", Json::array({Json::record({{"marks", Json::array()}, {"text", "t"}})})},
                                    {"type", "image"},
                                    {"attrs", Json::record({{"alt", "a"}, {"src", "data:x"}})}});
  EXPECT_EQ(record, sorted);
  EXPECT_EQ(sorted, record);
  Json changed = record;
  // A difference one level down must be enough to make the whole objects unequal.
  changed.slot("attrs").set("src", "data:y");
  EXPECT_NE(changed, sorted);
  EXPECT_NE(Json::record({{"a", 1}, {"b", 2}}), Json::record({{"a", 1}, {"c", 2}}));
  EXPECT_EQ(Json::record({{"a", 1}, {"a", 2}}), Json::record({{"a", 2}, {"a", 1}}));
  // Looking up each left member on the right would find "a": 1 twice and call these equal, so
  // repeated members have to be counted.
  EXPECT_NE(Json::record({{"a", 1}, {"a", 1}}), Json::record({{"a", 1}, {"a", 2}}));
  EXPECT_NE(Json::record({{"a", 1}, {"b", 2}}), Json::record({{"a", 1}, {"a", 1}}));
}

TEST(Json, WritesNumbersAndTextsFaithfully) {
  // A whole float keeps its ".0", a float prints the shortest digits of its own precision (0.7,
  // not 0.699999988), and NaN, which JSON cannot express, becomes null. The stray byte FF is
  // replaced by U+FFFD, so the output stays valid UTF-8.
  const std::pair<Json, const char*> cases[] = {
      {3.0, "3.0"},
      {0.1 + 0.2, "0.30000000000000004"},
      {0.7f, "0.7"},
      {1e300, "1e+300"},
      {1e-6, "1e-6"},
      {NAN, "null"},
      {UINT64_MAX, "18446744073709551615"},
      {"\"\\\n\x01论\xFF", "\"\\\"\\\\\\n\\u0001论\uFFFD\""},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(value.dump(), text);
  // An integer and a floating-point number differ even when their values are the same.
  EXPECT_NE("3"_json, "3.0"_json);
}

TEST(Json, EscapesWhereverInALongTextTheCharacterStands) {
  const std::pair<std::string_view, std::string_view> specials[] = {
      {"\"", "\\\""},   {"\\", "\\\\"}, {"\n", "\\n"},     {"\x01", "\\u0001"},
      {"\x7F", "\x7F"}, {"é", "é"},     {"\xFF", "\uFFFD"}};
  for (const auto& [special, escaped] : specials) {
    // The text around the character is 19 bytes in total, so the character stands at each offset
    // from 0 to 18: at the start, across 8- and 16-byte boundaries, and close to the end.
    for (size_t at = 0; at < 19; ++at) {
      const std::string plain(at, 'a'), rest(19 - at, 'b');
      EXPECT_EQ(Json(plain + std::string(special) + rest).dump(), fmt::format("\"{}{}{}\"", plain, escaped, rest))
          << at;
    }
  }
}

TEST(Json, RefusesBrokenTextWithoutQuotingIt) {
  // So many open brackets must be refused like other broken text, not exhaust the stack.
  const std::string deep(100'000, '[');
  // The explicit length 3 keeps the zero byte and the x behind it; without it the string would end
  // after the 1.
  for (const std::string& text : {deep, std::string("1\0x", 3), std::string("[1,]"), std::string("\"\xFF\"")}) {
    EXPECT_FALSE(Json::try_parse(text));
  }
  // The text breaks off inside the string value, and the message must not repeat that value.
  EXPECT_THAT(error_of([] { Json::parse(R"({"key": "secret)"); }), Not(testing::HasSubstr("secret")));
}

// Valid text takes a quicker road than the full parser; both must read the same values and refuse the same texts.
TEST(Json, ReadsEveryFormOfValueAndRefusesWhatIsNotJson) {
  // Integers up to 18446744073709551615 stay exact, and one more turns into a double, as does
  // anything below the smallest signed 64-bit value. A number too small for a double reads as 0.0.
  // A surrogate pair joins into one character, and a leading byte order mark is skipped.
  const std::pair<std::string, std::string> read[] = {
      {"-0", "0"},
      {"18446744073709551615", "18446744073709551615"},
      {"18446744073709551616", "1.8446744073709552e+19"},
      {"-9223372036854775809", "-9.223372036854776e+18"},
      {"1.5e+3", "1500.0"},
      {"1e-400", "0.0"},
      {R"("esc \" \\ \/ \b \f \n \r \t")", R"("esc \" \\ / \b \f \n \r \t")"},
      {R"("\u00e9\u4e2d\ud83d\ude00 caf)"
       "\xC3\xA9"
       R"(")",
       "\"é中😀 café\""},
      {"\xEF\xBB\xBF [1, {\"a\" : [ true , false , null ] } ] ", R"([1,{"a":[true,false,null]}])"},
      {"\"" + std::string(100'000, 'x') + "\\n" + "\xE4\xB8\xAD\"", "\"" + std::string(100'000, 'x') + "\\n中\""},
  };
  // Cutting the text to 40 bytes keeps the long case from flooding a failure report.
  for (const auto& [text, value] : read) EXPECT_EQ(Json::parse(text).dump(), value) << text.substr(0, 40);
  // Overflow is an error, unlike underflow above. The three ill-formed byte sequences are an
  // overlong slash, an encoded surrogate and a value beyond U+10FFFF.
  const std::pair<const char*, const char*> refused[] = {
      {"01", "expected end of input"},
      {"1.", "expected digit after '.'"},
      {"1e400", "number overflow parsing '1e400'"},
      {R"("\ud800\u0041")", "must be followed by U+DC00..U+DFFF"},
      {R"("\udc00")", "must follow U+D800..U+DBFF"},
      {"\"\xC0\xAF\"", "ill-formed UTF-8 byte"},
      {"\"\xED\xA0\x80\"", "ill-formed UTF-8 byte"},
      {"\"\xF4\x90\x80\x80\"", "ill-formed UTF-8 byte"},
      {"\"ctl\x01\"", "control character U+0001"},
      {R"({"a": 1,})", "expected string literal"},
      {"[1] x", "invalid literal"},
      {"truex", "invalid literal"},
  };
  for (const auto& [text, reason] : refused)
    EXPECT_THAT(error_of([&] { Json::parse(text); }), testing::HasSubstr(reason)) << text;
}

TEST(Json, RepeatedKeysAreDamageOnlyInStoredFiles) {
  const char* text = R"({"code":"A","code":"B"})";
  // With plain parsing the last of the repeated members wins.
  EXPECT_EQ(Json::parse(text).get<Finding>().short_code, "B");
  // The message names the key as the text spells it, not "shortCode".
  EXPECT_EQ(error_of([&] { parse_stored<Finding>(text); }), "duplicate field `code`");
}

TEST(Json, PackingLongByteArraysChangesNoMeaning) {
  std::vector<int> numbers(5000, 255);
  // All 5000 numbers fit in a byte, so the array can be read as bytes and still as a list of
  // integers.
  const Json packed = Json::parse(Json(numbers).dump(), {.pack_bytes = true});
  EXPECT_EQ(packed.get<Bytes>().data, std::string(5000, '\xFF'));
  EXPECT_EQ(packed.get<std::vector<int>>(), numbers);

  // One number too large for a byte, in the very last place, must keep the whole array from being
  // read as bytes.
  numbers[4999] = 256;
  const Json mixed = Json::parse(Json(numbers).dump(), {.pack_bytes = true});
  EXPECT_EQ(mixed.get<std::vector<int>>(), numbers);
  EXPECT_THROW(mixed.get<Bytes>(), Error);
}

TEST(Record, ReadsObjectsAndPositionalArrays) {
  const Finding expected{"A", std::nullopt, Level::not_run};
  // The unknown key "other" is ignored, and a null line reads as an empty optional.
  EXPECT_EQ(R"({"shortCode":"A","line":null,"type":"not-run","other":1})"_json.get<Finding>(), expected);
  EXPECT_EQ(R"(["A",null,"not-run"])"_json.get<Finding>(), expected);
}

TEST(Record, SaysWhatIsWrong) {
  // A positional array may leave off its trailing keys but not its line, so one element is too
  // few, although an object may omit the line. Five elements are one too many. A floating-point
  // 1.0 is the wrong type for a line, whereas 256 has the right type and the wrong value.
  const std::pair<Json, const char*> cases[] = {
      {"{}"_json, "missing field `shortCode`"},
      {"7"_json, "invalid type: integer `7`, expected struct Finding"},
      {R"({"code":null})"_json, "invalid type: null, expected a string"},
      {R"({"code":"A","line":256})"_json, "invalid value: integer `256`, expected u8"},
      {R"({"code":"A","line":1.0})"_json, "invalid type: floating point `1.0`, expected u8"},
      {R"({"code":"A","type":"fatal"})"_json, "unknown variant `fatal`, expected `warning` or `not-run`"},
      {R"(["A"])"_json, "invalid length 1, expected struct Finding with 4 elements"},
      {R"(["A",null,"warning",[],5])"_json, "invalid length 5, expected struct Finding"},
  };
  for (const auto& [json, message] : cases) EXPECT_EQ(error_of([&json] { json.get<Finding>(); }), message);
}

}  // namespace
}  // namespace orvanta::test
