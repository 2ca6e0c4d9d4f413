// How the figure tools read the agent's arguments: a value of the wrong JSON type counts as absent, so a model's slip
// falls back to the default instead of failing the call.
#pragma once

#include <optional>
#include <string>

#include "base/json.h"
#include "base/text.h"

namespace orvanta::figures {

/// Trimmed; a blank one is absent.
inline std::optional<std::string> text_argument(const Json& arguments, std::string_view key) {
  const Json& value = arguments[key];
  if (!value.is_string() || is_blank(value.text())) return std::nullopt;
  return trimmed(value.text());
}

/// Any JSON number.
inline std::optional<double> number_argument(const Json& arguments, std::string_view key) {
  return arguments[key].as_double();
}

/// Only the JSON booleans count.
inline bool flag_argument(const Json& arguments, std::string_view key, bool fallback = false) {
  return arguments[key].as_bool().value_or(fallback);
}

/// A whole number of 0 or more; a fraction or a negative number is absent.
inline std::optional<uint64_t> count_argument(const Json& arguments, std::string_view key) {
  return arguments[key].as_uint();
}

/// The strings among an array's items, untrimmed; other items are skipped.
inline std::vector<std::string> string_items(const Json& arguments, std::string_view key) {
  std::vector<std::string> strings;
  if (const Json& value = arguments[key]; value.is_array()) {
    for (const Json& item : value.items()) {
      if (item.is_string()) strings.push_back(item.text());
    }
  }
  return strings;
}

}  // namespace orvanta::figures
