/*
 * Reads booleans, strings and bytes from JSON, finds a record field's value, and words the errors
 * for JSON that does not fit. Each reader settles the kind of the JSON before it takes the value.
 * The `fail_` helpers do not return, so the code after a check relies on the kind being right.
 */
#include "base/record.h"

namespace orvanta {
namespace record_detail {
namespace {

/// Texts are named but never quoted: one of them may be a password sent under the wrong key.
std::string describe(const Json& value) {
  if (value.is_null()) return "null";
  if (value.is_bool()) return fmt::format("boolean `{}`", value.dump());
  if (value.is_integer()) return fmt::format("integer `{}`", value.dump());
  if (value.is_number()) return fmt::format("floating point `{}`", value.dump());
  if (value.is_string()) return "string";
  return value.is_object() ? "map" : "sequence";
}

}  // namespace

std::string describe_choices(const std::vector<std::string_view>& names) {
  const auto quoted = [](std::string_view name) { return fmt::format("`{}`", name); };
  if (names.empty()) return "no value";
  if (names.size() == 1) return quoted(names[0]);
  if (names.size() == 2) return fmt::format("{} or {}", quoted(names[0]), quoted(names[1]));
  std::string all;
  for (const std::string_view name : names) all += (all.empty() ? "" : ", ") + quoted(name);
  return "one of " + all;
}

const Json* Field::find_in(const Json& source, size_t index) const {
  // An array is matched by position alone; key and alias play no part.
  if (source.is_array()) return index < source.items().size() ? &source.items()[index] : nullptr;
  const Json* found = source.find(key());
  // The alias is tried only when the main key is not found, so the main key wins when both are
  // present.
  return found || rules.alias.empty() ? found : source.find(rules.alias);
}

void fail_type(const Json& found, std::string_view expected) {
  fail("invalid type: {}, expected {}", describe(found), expected);
}

void fail_integer(const Json& found, bool is_signed, size_t bits) {
  // An integer that gets here has the right kind but does not fit: 300 read as `uint8_t` is
  // reported as an invalid value with "expected u8".
  fail("invalid {}: {}, expected {}{}", found.is_integer() ? "value" : "type", describe(found), is_signed ? 'i' : 'u',
       bits);
}

}  // namespace record_detail

bool JsonCodec<bool>::read(const Json& json) {
  if (!json.is_bool()) record_detail::fail_type(json, "a boolean");
  return *json.as_bool();
}

std::string JsonCodec<std::string>::read(const Json& json) {
  if (!json.is_string()) record_detail::fail_type(json, "a string");
  return json.text();
}

Bytes JsonCodec<Bytes>::read(const Json& json) {
  if (const Bytes* packed = json.as_bytes()) return *packed;
  // Reading the items as `uint8_t` refuses numbers outside 0 to 255.
  const auto numbers = json.get<std::vector<uint8_t>>();
  return {std::string(numbers.begin(), numbers.end())};
}

}  // namespace orvanta
