// The wire form of a type, as JSON, derived from the same field lists that read and write it (base/record.h):
//
//   "string" "boolean" "integer" "number" "bytes"      scalars; bytes go as a list of numbers below 256
//   "json"  "custom"                                  free JSON, or a type that writes a form of its own
//   {"nullable": T}  {"list": T}  {"map": T}           an optional, a vector, a map keyed by text
//   {"enum": ["a", "b"]}                               the names that a named enum is written as
//   {"fields": {"key": T}, "omit_empty": [keys],      a record's keys as written; "omit_empty" lists the keys left
//    "or_default": [keys], "aliases": {"key": "a"}}   out for an empty value, "or_default" those that a missing key
//                                                      reads as the member's own value, "aliases" second keys
//   {"repeats": N}                                     the record N levels up, for a record that holds itself
//
// Members, keys and names are sorted, so the same types always print the same text.
#pragma once

#include <algorithm>

#include "base/record.h"

namespace orvanta {
namespace shape_detail {

/// The records being described, outermost first.
using Enclosing = std::vector<const void*>;

template <class T>
inline constexpr char kTag = 0;

template <class T>
inline constexpr bool kIsVector = false;
template <class T>
inline constexpr bool kIsVector<std::vector<T>> = true;

template <class T>
inline constexpr bool kIsTextMap = false;
template <class T, class Less>
inline constexpr bool kIsTextMap<std::map<std::string, T, Less>> = true;

template <class T>
Json describe(Enclosing& enclosing);

template <NamedEnum T>
Json describe_enum() {
  std::vector<std::string_view> names;
  for (const auto& [value, name] : enum_names(std::type_identity<T>{})) names.push_back(name);
  std::ranges::sort(names);
  return Json::object({{"enum", Json::Array(names.begin(), names.end())}});
}

/// A record's keys as written, and the keys that its rules single out.
class RecordShape {
 public:
  void add(const record_detail::Field& field, Json type) {
    fields_.emplace_back(field.key(), std::move(type));
    if (field.rules.omit_empty) {
      omit_empty_.emplace_back(field.key());
    } else if (field.rules.or_default) {
      or_default_.emplace_back(field.key());
    }
    if (!field.rules.alias.empty()) aliases_.emplace_back(field.key(), field.rules.alias);
  }

  Json take() {
    std::vector<Json::Member> shape{{"fields", Json::object(std::move(fields_))}};
    if (!omit_empty_.empty()) shape.emplace_back("omit_empty", sorted(std::move(omit_empty_)));
    if (!or_default_.empty()) shape.emplace_back("or_default", sorted(std::move(or_default_)));
    if (!aliases_.empty()) shape.emplace_back("aliases", Json::object(std::move(aliases_)));
    return Json::object(std::move(shape));
  }

 private:
  static Json sorted(Json::Array keys) {
    std::ranges::sort(keys, {}, [](const Json& key) { return key.text(); });
    return keys;
  }

  std::vector<Json::Member> fields_;
  Json::Array omit_empty_;
  Json::Array or_default_;
  std::vector<Json::Member> aliases_;
};

template <Record T>
Json describe_record(Enclosing& enclosing) {
  const auto repeated = std::ranges::find(enclosing, &kTag<T>);
  if (repeated != enclosing.end()) return Json::object({{"repeats", enclosing.end() - repeated}});
  enclosing.push_back(&kTag<T>);
  T record{};
  RecordShape shape;
  visit_fields(std::type_identity<T>{}, record, [&]<class Value>(const record_detail::Field& field, Value&) {
    shape.add(field, describe<std::remove_cv_t<Value>>(enclosing));
  });
  enclosing.pop_back();
  return shape.take();
}

template <class T>
Json describe(Enclosing& enclosing) {
  if constexpr (std::same_as<T, Json>) {
    return "json";
  } else if constexpr (std::same_as<T, bool>) {
    return "boolean";
  } else if constexpr (std::convertible_to<T, std::string_view> || std::same_as<T, Path>) {
    return "string";
  } else if constexpr (std::same_as<T, Bytes>) {
    return "bytes";
  } else if constexpr (std::integral<T>) {
    return "integer";
  } else if constexpr (std::floating_point<T>) {
    return "number";
  } else if constexpr (NamedEnum<T>) {
    return describe_enum<T>();
  } else if constexpr (kIsOptional<T>) {
    return Json::object({{"nullable", describe<typename T::value_type>(enclosing)}});
  } else if constexpr (kIsVector<T>) {
    return Json::object({{"list", describe<typename T::value_type>(enclosing)}});
  } else if constexpr (kIsTextMap<T>) {
    return Json::object({{"map", describe<typename T::mapped_type>(enclosing)}});
  } else if constexpr (Record<T>) {
    return describe_record<T>(enclosing);
  } else {
    static_assert(
        requires(const T& value) { value.to_json(); } || requires { &T::from_json; },
        "a type that crosses the wire is a scalar, a container, a record, or has a form of its own");
    return "custom";
  }
}

}  // namespace shape_detail

/// The wire form of `T`, as the header describes it.
template <class T>
Json describe_shape() {
  shape_detail::Enclosing enclosing;
  return shape_detail::describe<T>(enclosing);
}

}  // namespace orvanta
