// Typed values to and from JSON. One field list both reads and writes a record:
//
//   struct Finding { std::string code; std::optional<int> line; std::vector<std::string> related_keys; Level level; };
//   ORVANTA_RECORD(Finding, camel_case, code, (line, omit_empty), (related_keys, or_default), (level, key("type")))
//   ORVANTA_ENUM(Level, warning, blocking, (not_run, "not-run"))
//
// Fields are written in the order listed. Reading ignores unknown keys, takes a missing or null optional as absent,
// checks integer widths, and also accepts the fields as a positional array. Rules combine with `|`; one given beside
// the casing holds for every field. A type with a form of its own has `Json to_json() const` and
// `static T from_json(const Json&)` instead.
#pragma once

#include <boost/preprocessor/control/iif.hpp>
#include <boost/preprocessor/punctuation/is_begin_parens.hpp>
#include <boost/preprocessor/seq/for_each.hpp>
#include <boost/preprocessor/stringize.hpp>
#include <boost/preprocessor/variadic/size.hpp>
#include <boost/preprocessor/variadic/to_seq.hpp>
#include <limits>
#include <map>
#include <type_traits>

#include "base/error.h"
#include "base/json.h"
#include "base/path.h"

namespace orvanta {

// What a field list can say about one field, or about all fields of a record at once. The initial
// values mean "not set", which is what lets `|` merge two sets. `key` and `alias` are views, so
// the text behind them must outlive the rules, as a string literal does.
struct FieldRules {
  bool camel_case = false;
  bool or_default = false;
  bool omit_empty = false;
  std::string_view key;
  std::string_view alias;

  // Flags add up, so a field cannot switch off a flag that the whole record has. For `key` and
  // `alias` a non-empty right side wins; the field macro puts the field's own rules on the right,
  // so they override the shared ones.
  constexpr FieldRules operator|(const FieldRules& other) const {
    return {camel_case || other.camel_case, or_default || other.or_default, omit_empty || other.omit_empty,
            other.key.empty() ? key : other.key, other.alias.empty() ? alias : other.alias};
  }
};

namespace field_rules {
// The rule that changes nothing. The field macro pairs it with each field that is listed without
// parentheses.
inline constexpr FieldRules snake_case{};
inline constexpr FieldRules camel_case{.camel_case = true};
/// A missing key leaves the member's own initial value.
inline constexpr FieldRules or_default{.or_default = true};
/// An absent optional, a false flag or an empty text or list is not written, and so may be missing.
inline constexpr FieldRules omit_empty{.or_default = true, .omit_empty = true};
constexpr FieldRules key(std::string_view name) { return {.key = name}; }
/// A second key under which the field is read.
constexpr FieldRules alias(std::string_view name) { return {.alias = name}; }
}  // namespace field_rules

template <class T>
inline constexpr bool kIsOptional = false;
template <class T>
inline constexpr bool kIsOptional<std::optional<T>> = true;

namespace record_detail {

// A field's finished key together with its rules. The characters live inside the object, which
// lets the macros keep each `Field` as a compile-time constant.
class Field {
 public:
  // Runs only at compile time, so a key longer than `key_` stops the build instead of writing past
  // the array. An explicit key is copied as it stands, even where `camel_case` is set.
  consteval Field(std::string_view name, FieldRules field_rules) : rules(field_rules) {
    const bool camel_case = rules.camel_case && rules.key.empty();
    bool capital = false;
    for (char c : rules.key.empty() ? name : rules.key) {
      if (camel_case && c == '_') {
        capital = true;
      } else {
        // `std::exchange` clears the flag as it reads it, so only the character right after an
        // underscore is raised: `related_keys` becomes `relatedKeys`. A digit there uses up the
        // flag unchanged. 32 is the distance between the two cases in ASCII.
        key_[length_++] = std::exchange(capital, false) && c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
      }
    }
  }

  // The view points into this object and must not outlive it.
  std::string_view key() const { return {key_, length_}; }
  /// This field's value in an object, or in a positional array where it is number `index`.
  const Json* find_in(const Json& source, size_t index) const;

  FieldRules rules;

 private:
  // There is no room reserved for a terminator; `length_` alone marks the end.
  char key_[48] = {};
  size_t length_ = 0;
};

[[noreturn]] void fail_type(const Json& found, std::string_view expected);
[[noreturn]] void fail_integer(const Json& found, bool is_signed, size_t bits);

// Decides what `omit_empty` leaves out. A number has no `empty()` and so is written even when it
// is zero.
template <class T>
bool is_empty(const T& value) {
  // An optional is judged by presence alone: one that holds an empty text or `false` is not empty
  // and is written.
  if constexpr (kIsOptional<T> || std::same_as<T, bool>) {
    return !value;
  } else if constexpr (requires { value.empty(); }) {
    return value.empty();
  } else {
    return false;
  }
}

}  // namespace record_detail

// True once ORVANTA_RECORD has been used for `T`. The tag stands for the type without needing a
// value, and lookup through it also searches the namespace of `T`, so the macro belongs in the
// same namespace as the type.
template <class T>
concept Record = requires(std::type_identity<T> tag) {
  record_name(tag);
};

template <class T>
concept NamedEnum = requires(std::type_identity<T> tag) {
  enum_names(tag);
};

// Walks the list from the start, so the first entry wins if a value is listed twice.
template <NamedEnum T>
std::string_view enum_name(T value) {
  for (const auto& [candidate, name] : enum_names(std::type_identity<T>{})) {
    if (candidate == value) return name;
  }
  // A value that is not in the list has an empty name, and the codec below would write it as an
  // empty text.
  return {};
}

// The comparison is exact, letter case included.
template <NamedEnum T>
std::optional<T> enum_from_name(std::string_view name) {
  for (const auto& [value, candidate] : enum_names(std::type_identity<T>{})) {
    if (candidate == name) return value;
  }
  return std::nullopt;
}

namespace record_detail {
/// "`a`", "`a` or `b`", "one of `a`, `b`, `c`".
std::string describe_choices(const std::vector<std::string_view>& names);
}  // namespace record_detail

template <NamedEnum T>
std::string expected_names() {
  std::vector<std::string_view> names;
  for (const auto& entry : enum_names(std::type_identity<T>{})) names.push_back(entry.second);
  return record_detail::describe_choices(names);
}

// Lets a record hold a field of free JSON: whatever is found is taken over as it is, with no check
// of its kind.
template <>
struct JsonCodec<Json> {
  static Json read(const Json& json) { return json; }
};

template <>
struct JsonCodec<bool> {
  static bool read(const Json& json);
};

template <>
struct JsonCodec<std::string> {
  static std::string read(const Json& json);
};

template <>
struct JsonCodec<Bytes> {
  static Bytes read(const Json& json);
};

template <>
struct JsonCodec<Path> {
  static Path read(const Json& json) { return json.get<std::string>(); }
  static Json write(const Path& path) { return path.native(); }
};

// `bool` is an integral type too, but its full specialization above takes precedence over this
// one.
template <std::integral T>
struct JsonCodec<T> {
  static T read(const Json& json) {
    // `std::in_range` compares the mathematical values, so -1 is refused for an unsigned type and
    // 300 for `uint8_t` instead of wrapping round in the cast. A number that `as_int` does not
    // deliver gets a second chance through `as_uint`.
    if (const auto number = json.as_int(); number && std::in_range<T>(*number)) return static_cast<T>(*number);
    if (const auto number = json.as_uint(); number && std::in_range<T>(*number)) return static_cast<T>(*number);
    // Does not return, which is why no return statement follows.
    record_detail::fail_integer(json, std::is_signed_v<T>, 8 * sizeof(T));
  }
};

template <std::floating_point T>
struct JsonCodec<T> {
  static T read(const Json& json) {
    const auto number = json.as_double();
    if (!number) record_detail::fail_type(json, "a number");
    // Converting a value outside the range of `T` is undefined, so the limits are tested before
    // the cast: 1e300 read as a `float` ends in the error. `lowest()` is needed because `min()` is
    // the smallest positive value for floating point types.
    if (*number > std::numeric_limits<T>::max() || *number < std::numeric_limits<T>::lowest()) {
      fail("invalid value: {}, expected a finite f{}", json.dump(), 8 * sizeof(T));
    }
    return static_cast<T>(*number);
  }
};

template <class T>
struct JsonCodec<std::optional<T>> {
  static std::optional<T> read(const Json& json) {
    // Null is settled before `T` is consulted, so even an optional `Json` reads null as absent.
    if (json.is_null()) return std::nullopt;
    return json.get<T>();
  }
  static Json write(const std::optional<T>& value) { return value ? Json(*value) : Json(); }
};

template <class T>
struct JsonCodec<std::vector<T>> {
  static std::vector<T> read(const Json& json) {
    std::vector<T> values;
    if (const Bytes* packed = json.as_bytes()) {
      // Each byte passes through the codec of `T` as a number of its own, so the element type's
      // checks hold for packed bytes as they do for a list.
      for (unsigned char byte : packed->data) values.push_back(Json(byte).get<T>());
      return values;
    }
    if (!json.is_array()) record_detail::fail_type(json, "a sequence");
    values.reserve(json.items().size());
    for (const Json& item : json.items()) values.push_back(item.get<T>());
    return values;
  }
  static Json write(const std::vector<T>& values) { return Json::Array(values.begin(), values.end()); }
};

template <class T, class Less>
struct JsonCodec<std::map<std::string, T, Less>> {
  using Map = std::map<std::string, T, Less>;
  static Map read(const Json& json) {
    if (!json.is_object()) record_detail::fail_type(json, "a map");
    Map values;
    // `emplace` does not overwrite, so the first of two members with the same key is kept.
    for (const Json::Member& member : json.members()) values.emplace(member.first, member.second.get<T>());
    return values;
  }
  static Json write(const Map& values) { return Json::object(std::vector<Json::Member>(values.begin(), values.end())); }
};

template <NamedEnum T>
struct JsonCodec<T> {
  static T read(const Json& json) {
    // Asking for a string first makes any other kind fail as a type error, so `text()` below is
    // reached only for a string whose name is unknown.
    if (const auto value = enum_from_name<T>(json.get<std::string>())) return *value;
    fail("unknown variant `{}`, expected {}", json.text(), expected_names<T>());
  }
  static Json write(const T& value) { return enum_name(value); }
};

template <Record T>
struct JsonCodec<T> {
  static T read(const Json& json) {
    constexpr std::type_identity<T> tag;
    if (!json.is_object() && !json.is_array()) record_detail::fail_type(json, record_name(tag));
    // Fields that may be missing keep the values given here, so `T` must be default constructible
    // and its member initializers act as the defaults.
    T record{};
    size_t index = 0;
    // The fields come in the order of the list, which is also the order of a positional array.
    // Reordering a list therefore changes which array item goes to which member.
    visit_fields(tag, record, [&]<class Value>(const record_detail::Field& field, Value& value) {
      // `index` advances for each field, found or not, so positions stay in step with the list. A
      // value that is found goes to the member's codec, even a null: `or_default` covers a missing
      // key, not a null one.
      if (const Json* found = field.find_in(json, index++)) {
        value = found->get<Value>();
      } else if (json.is_array() && !field.rules.or_default) {
        // A positional record names no field, so a missing one cannot be told from a mistake.
        fail("invalid length {}, expected {} with {} elements", json.items().size(), record_name(tag),
             field_count(tag));
      } else if (!kIsOptional<Value> && !field.rules.or_default) {
        // Reached for objects only. Here a missing optional is accepted, while in an array it also
        // needs `or_default`.
        fail("missing field `{}`", field.key());
      }
    });
    // `index` now equals the number of fields, so an array of four items is refused for a record
    // of three.
    if (json.items().size() > index) fail("invalid length {}, expected {}", json.items().size(), record_name(tag));
    return record;
  }

  static Json write(const T& record) {
    constexpr std::type_identity<T> tag;
    std::vector<Json::Member> members;
    members.reserve(field_count(tag));
    visit_fields(tag, record, [&](const record_detail::Field& field, const auto& value) {
      // Emptiness is tested on the member itself, before any JSON is built for it.
      if (!field.rules.omit_empty || !record_detail::is_empty(value)) members.emplace_back(field.key(), Json(value));
    });
    return Json::record(std::move(members));
  }
};

// Records are shut out so that a record with a `to_json` of its own does not match two
// specializations; its field list is used. One of the two methods is enough to match, as the other
// is needed only where that direction is used.
template <class T>
requires(!Record<T>) &&
    (
        requires(const T& value) { value.to_json(); } || requires { &T::from_json; }) struct JsonCodec<T> {
  static T read(const Json& json) { return T::from_json(json); }
  static Json write(const T& value) { return value.to_json(); }
};

/// Reads a record from the text of one of the application's own files.
template <class T>
T parse_stored(std::string_view text) {
  return Json::parse(text, {.refuse_repeated_keys = true}).get<T>();
}

}  // namespace orvanta

// clang-format off
#define ORVANTA_DETAIL_CALL(macro, arguments) macro arguments
// The braces give each field a scope of its own, so the name `field_` can be used again for the
// next one. `rules` is evaluated inside `visit_fields`, where the names of `field_rules` are
// visible without a prefix.
#define ORVANTA_DETAIL_FIELD_WITH(name, rules) \
  { static constexpr ::orvanta::record_detail::Field field_{#name, shared_rules_ | rules}; visit_(field_, record_.name); }
// Turns a bare `code` into `(code, snake_case)` and leaves a pair in parentheses as it is. The
// extra call step expands the pair first, so that the inner macro sees two arguments.
#define ORVANTA_DETAIL_FIELD(r, data, entry) \
  ORVANTA_DETAIL_CALL(ORVANTA_DETAIL_FIELD_WITH, BOOST_PP_IIF(BOOST_PP_IS_BEGIN_PARENS(entry), entry, (entry, snake_case)))
// The comma at the end separates the entries of the array that ORVANTA_ENUM builds.
#define ORVANTA_DETAIL_NAME_WITH(value, name) {Enum::value, name},
#define ORVANTA_DETAIL_NAME(r, data, entry) \
  ORVANTA_DETAIL_CALL(ORVANTA_DETAIL_NAME_WITH, BOOST_PP_IIF(BOOST_PP_IS_BEGIN_PARENS(entry), entry, (entry, BOOST_PP_STRINGIZE(entry))))

// `visit_fields` is the single walk over the members that reading, writing and describing share.
// `record_` is deduced, so the same function hands out const members when writing and mutable ones
// when reading. The visitor gets the `Field` and the member itself.
#define ORVANTA_RECORD(Type, rules, ...)                                                                  \
  [[maybe_unused]] constexpr const char* record_name(std::type_identity<Type>) { return "struct " #Type; } \
  [[maybe_unused]] constexpr size_t field_count(std::type_identity<Type>) {                               \
    return BOOST_PP_VARIADIC_SIZE(__VA_ARGS__);                                                           \
  }                                                                                                       \
  void visit_fields(std::type_identity<Type>, auto& record_, auto&& visit_) {                             \
    using namespace ::orvanta::field_rules;                                                               \
    constexpr ::orvanta::FieldRules shared_rules_ = rules;                                                \
    BOOST_PP_SEQ_FOR_EACH(ORVANTA_DETAIL_FIELD, _, BOOST_PP_VARIADIC_TO_SEQ(__VA_ARGS__))                 \
  }

// The table has static storage, so the reference and the names in it stay valid for the whole run.
// Its order is the order of the choices in error messages.
#define ORVANTA_ENUM(Type, ...)                                                                           \
  [[maybe_unused]] inline const auto& enum_names(std::type_identity<Type>) {                              \
    using Enum = Type;                                                                                    \
    static constexpr std::pair<Enum, std::string_view> names[] = {                                        \
        BOOST_PP_SEQ_FOR_EACH(ORVANTA_DETAIL_NAME, _, BOOST_PP_VARIADIC_TO_SEQ(__VA_ARGS__))};            \
    return names;                                                                                         \
  }
// clang-format on
