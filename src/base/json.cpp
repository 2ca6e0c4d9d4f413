/*
 * Stores a JSON value as one variant and gives lenient access to it: a lookup without a match, or
 * on the wrong kind of value, yields nothing or a shared empty value instead of an error. An
 * object is a vector of members with a flag. Those from object() are sorted by key without
 * repeats, which allows binary search, while those from record() stay as given and are searched
 * one by one. Adding and erasing members keep to that flag.
 */
#include "base/json.h"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>

#include "base/text.h"

namespace orvanta {
namespace {

template <class T>
const T& empty_value() {
  // One instance per type for the whole run, so references to it outlive the call; const because
  // all callers share it.
  static const T empty;
  return empty;
}

template <class Members>
auto sorted_position(Members& members, std::string_view key) {
  return std::ranges::lower_bound(members, key, std::less<>{}, &Json::Member::first);
}

}  // namespace

// Goes through the shortest decimal text, so that 0.1f becomes 0.1 and not 0.10000000149011612.
Json::Json(float number) : value_(parse_number<double>(fmt::format("{}", number)).value_or(NAN)) {}
Json::Json(const Json&) = default;
Json::Json(Json&&) noexcept = default;
Json::~Json() = default;

// The parameter already holds its own copy, so a value from inside this one's own tree can be
// assigned although the old tree is destroyed.
Json& Json::operator=(Json other) noexcept {
  value_ = std::move(other.value_);
  return *this;
}

Json Json::array(std::initializer_list<Json> items) { return Array(items); }

Json Json::object(std::vector<Member> members) {
  // Most objects have a handful of members, which a stable sort would take a buffer from the heap for.
  if (members.size() <= 16) {
    for (auto next = members.begin(); next != members.end(); ++next) {
      // An insertion sort: upper_bound places a member after earlier ones of the same key, which
      // keeps the order that dropping repeats depends on.
      const auto place =
          std::upper_bound(members.begin(), next, next->first,
                           [](const std::string& key, const Member& member) { return key < member.first; });
      std::rotate(place, next, next + 1);
    }
  } else {
    std::ranges::stable_sort(members, {}, &Member::first);
  }
  // Going backwards keeps the last of equal keys.
  const auto same_key = [](const Member& a, const Member& b) { return a.first == b.first; };
  // Given a=1, a=2, b=3, unique keeps b=3 and a=2 from the back, and the erase drops the one place
  // left at the front.
  members.erase(members.begin(), std::unique(members.rbegin(), members.rend(), same_key).base());
  Json result;
  result.value_ = Object{std::move(members), true};
  return result;
}

Json Json::record(std::vector<Member> members) {
  Json result;
  result.value_ = Object{std::move(members), false};
  return result;
}

std::optional<bool> Json::as_bool() const {
  if (const auto* flag = std::get_if<bool>(&value_)) return *flag;
  return std::nullopt;
}

std::optional<int64_t> Json::as_int() const {
  if (const auto* number = std::get_if<int64_t>(&value_)) return *number;
  return std::nullopt;
}

std::optional<uint64_t> Json::as_uint() const {
  if (const auto* number = std::get_if<uint64_t>(&value_)) return *number;
  if (const auto number = as_int(); number && *number >= 0) return *number;
  return std::nullopt;
}

std::optional<double> Json::as_double() const {
  if (const auto* number = std::get_if<double>(&value_)) return *number;
  // Above 2^53 neighbours merge: 9007199254740993 becomes 9007199254740992.
  if (const auto number = as_int()) return static_cast<double>(*number);
  if (const auto number = as_uint()) return static_cast<double>(*number);
  return std::nullopt;
}

std::optional<std::string> Json::as_string() const {
  if (is_string()) return text();
  return std::nullopt;
}

const std::string& Json::text() const {
  return is_string() ? std::get<std::string>(value_) : empty_value<std::string>();
}

const Json::Array& Json::items() const { return is_array() ? std::get<Array>(value_) : empty_value<Array>(); }

const std::vector<Json::Member>& Json::members() const {
  return is_object() ? std::get<Object>(value_).members : empty_value<std::vector<Member>>();
}

const Json* Json::find(std::string_view key) const {
  const auto* object = std::get_if<Object>(&value_);
  if (!object) return nullptr;
  const auto& members = object->members;
  const auto found = object->sorted ? sorted_position(members, key) : std::ranges::find(members, key, &Member::first);
  // Binary search stops at the first key not less than the one sought: for b among a and c that is
  // c, hence the comparison.
  return found != members.end() && found->first == key ? &found->second : nullptr;
}

Json* Json::find(std::string_view key) { return const_cast<Json*>(std::as_const(*this).find(key)); }

const Json& Json::operator[](std::string_view key) const {
  const Json* member = find(key);
  return member ? *member : empty_value<Json>();
}

const Json& Json::operator[](size_t index) const {
  return index < items().size() ? items()[index] : empty_value<Json>();
}

Json& Json::slot(std::string_view key) {
  if (Json* member = find(key)) return *member;
  if (!is_object()) value_ = Object{};
  auto& [members, sorted] = std::get<Object>(value_);
  // Inserting at the sorted place keeps binary search valid. The returned reference lasts only
  // until members are next added or removed.
  return members.emplace(sorted ? sorted_position(members, key) : members.end(), key, nullptr)->second;
}

void Json::erase(std::string_view key) {
  if (auto* object = std::get_if<Object>(&value_)) {
    std::erase_if(object->members, [key](const Member& member) { return member.first == key; });
  }
}

Json::Array& Json::mutable_items() {
  if (!is_array()) value_ = Array{};
  return std::get<Array>(value_);
}

// The variant compares the stored type first, so the integer 1 and the double 1.0 are unequal.
bool Json::operator==(const Json& other) const { return value_ == other.value_; }

bool Json::Object::operator==(const Object& other) const {
  if (sorted && other.sorted) return members == other.members;
  if (members.size() != other.members.size()) return false;
  const auto has_repeated_keys = [](const std::vector<Member>& list) {
    for (auto at = list.begin(); at != list.end(); ++at) {
      if (std::any_of(list.begin(), at, [&](const Member& earlier) { return earlier.first == at->first; })) return true;
    }
    return false;
  };
  // A permutation test would compare each value with itself too, at every level of a tree: an editor document
  // compared with the import of its source took that many times its size. With one member per key, the lookup by
  // key compares each value once.
  if (has_repeated_keys(members)) return std::ranges::is_permutation(members, other.members);
  // The sizes are equal and the keys here distinct, so if each member finds its equal in the other
  // list, none there can be left over.
  return std::ranges::all_of(members, [&](const Member& member) {
    const auto match = std::ranges::find(other.members, member.first, &Member::first);
    return match != other.members.end() && match->second == member.second;
  });
}

}  // namespace orvanta
