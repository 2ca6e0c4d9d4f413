// The one JSON value. Looking into it never throws: a missing member is null and a wrong type is "nothing", which is
// what replies from outside services call for. To insist on a shape, convert with `get<T>()` (see base/record.h).
//
//   Json body = Json::object({{"model", model}, {"messages", messages}});   // records, vectors, optionals convert
//   for (const Json& choice : reply["choices"].items()) use(choice["message"]["content"].text());
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace orvanta {

/// Binary content. In JSON it is an array of numbers, held here as plain bytes.
struct Bytes {
  std::string data;
  bool operator==(const Bytes&) const = default;
};

/// How a type is written to and read from JSON; base/record.h specialises it.
template <class T>
struct JsonCodec {};

struct JsonParseOptions {
  /// For stored files, where a repeated key means damage. Otherwise the last one wins.
  bool refuse_repeated_keys = false;
  /// For command arguments: long arrays of numbers below 256 become `Bytes`.
  bool pack_bytes = false;
};

template <class T>
inline constexpr bool kIsOptionalValue = false;
template <class T>
inline constexpr bool kIsOptionalValue<std::optional<T>> = true;

class Json {
 public:
  using Array = std::vector<Json>;
  using Member = std::pair<std::string, Json>;

  Json() = default;
  Json(std::nullptr_t) {}
  Json(std::nullopt_t) {}
  template <std::same_as<bool> T>
  Json(T flag) : value_(flag) {}
  template <std::integral T>
  requires(!std::same_as<T, bool> && !std::same_as<T, char>) Json(T number) : value_(static_cast<int64_t>(number)) {
    if (std::cmp_greater(number, INT64_MAX)) value_ = static_cast<uint64_t>(number);
  }
  Json(double number) : value_(number) {}
  /// Keeps the float's own shortest digits: 0.7f is written as 0.7.
  Json(float number);
  Json(const char* text) : value_(std::string(text)) {}
  Json(std::string_view text) : value_(std::string(text)) {}
  Json(std::string text) : value_(std::move(text)) {}
  Json(Bytes bytes) : value_(std::move(bytes)) {}
  Json(Array items) : value_(std::move(items)) {}
  template <class T>
  requires requires { &JsonCodec<T>::write; }
  Json(const T& value) : Json(JsonCodec<T>::write(value)) {}

  Json(const Json&);
  Json(Json&&) noexcept;
  Json& operator=(Json) noexcept;
  ~Json();

  static Json array(std::initializer_list<Json> items = {});
  /// An object whose members stay sorted by key.
  static Json object(std::vector<Member> members = {});
  /// An object whose members stay in the order given, as those of a record do.
  static Json record(std::vector<Member> members = {});

  /// Throws `Error` with the reason and position. Nesting is bounded at 128 levels.
  static Json parse(std::string_view text, JsonParseOptions options = {});
  static std::optional<Json> try_parse(std::string_view text, JsonParseOptions options = {});

  /// Compact text. 3.0 stays apart from 3, numbers that are not finite are null, invalid UTF-8 is replaced.
  std::string dump() const;
  /// The same, indented by two spaces.
  std::string dump_pretty() const;

  bool is_null() const { return holds<std::monostate>(); }
  bool is_bool() const { return holds<bool>(); }
  bool is_integer() const { return holds<int64_t>() || holds<uint64_t>(); }
  bool is_number() const { return is_integer() || holds<double>(); }
  bool is_string() const { return holds<std::string>(); }
  bool is_array() const { return holds<Array>(); }
  bool is_object() const { return holds<Object>(); }

  std::optional<bool> as_bool() const;
  /// Integers only, and only when they fit.
  std::optional<int64_t> as_int() const;
  std::optional<uint64_t> as_uint() const;
  /// Any number.
  std::optional<double> as_double() const;
  std::optional<std::string> as_string() const;
  const Bytes* as_bytes() const { return std::get_if<Bytes>(&value_); }

  /// These three are empty for a value of another type.
  const std::string& text() const;
  const Array& items() const;
  const std::vector<Member>& members() const;

  const Json* find(std::string_view key) const;
  Json* find(std::string_view key);
  bool contains(std::string_view key) const { return find(key) != nullptr; }
  /// Null when there is no such member or item.
  const Json& operator[](std::string_view key) const;
  const Json& operator[](size_t index) const;

  /// The member to write to, added as null when missing. A value that is no object becomes an empty one first.
  Json& slot(std::string_view key);
  void set(std::string_view key, Json value) { slot(key) = std::move(value); }
  void erase(std::string_view key);
  /// The items to write to. A value that is no array becomes an empty one first.
  Array& mutable_items();
  void push_back(Json item) { mutable_items().push_back(std::move(item)); }

  /// Converts strictly; throws `Error` saying what was found and what was expected.
  template <class T>
  T get() const {
    return JsonCodec<T>::read(*this);
  }

  /// Converts as `get` does, but moves a string, bytes or the whole value out instead of copying them, leaving
  /// this value emptied. For arguments that are read once and may be tens of megabytes.
  template <class T>
  T take() {
    if constexpr (std::same_as<T, Json>) {
      return std::exchange(*this, Json());
    } else if constexpr (std::same_as<T, std::string> || std::same_as<T, Bytes>) {
      if (T* held = std::get_if<T>(&value_)) return std::move(*held);
      return get<T>();
    } else if constexpr (kIsOptionalValue<T>) {
      if (is_null()) return std::nullopt;
      return take<typename T::value_type>();
    } else {
      return get<T>();
    }
  }

  /// The order of members does not count; 3 and 3.0 differ.
  bool operator==(const Json& other) const;

 private:
  struct Object {
    std::vector<Member> members;
    bool sorted = true;
    bool operator==(const Object&) const;
  };

  template <class T>
  bool holds() const {
    return std::holds_alternative<T>(value_);
  }

  // uint64_t holds only what int64_t cannot, so equal integers have one form.
  std::variant<std::monostate, bool, int64_t, uint64_t, double, std::string, Bytes, Array, Object> value_;
};

template <class Char, std::same_as<Json> Value>
std::basic_ostream<Char>& operator<<(std::basic_ostream<Char>& stream, const Value& value) {
  return stream << value.dump();
}

}  // namespace orvanta
