/*
 * Builds the default formatting profile, lays a caller's values over it and reads single values
 * back by key path. resolve_format_profile starts from a fresh default each time, so one caller's
 * overrides do not reach another's. The typed readers share one lookup and turn a missing key or a
 * wrong type into the caller's fallback.
 */
#include <fmt/format.h>

#include "commands/docx/export/profile.h"

namespace orvanta::docx {
namespace {

Json group(std::vector<Json::Member> members) { return Json::object(std::move(members)); }

/// Whole numbers stay JSON integers, as the profile's text shows them.
Json number(double value) {
  // The cast drops the fraction, so comparing back finds whole values: 20.0 becomes 20, while 13.5
  // gives 13, differs and stays 13.5.
  const auto whole = static_cast<int64_t>(value);
  return static_cast<double>(whole) == value ? Json(whole) : Json(value);
}

// The title, subtitle, headings and caption share this shape, so the same key names work under
// each of them.
Json placed_numbers(double size, bool bold, std::string_view align, double before, double after) {
  return group({{"sizePt", number(size)},
                {"bold", bold},
                {"align", align},
                {"spaceBeforePt", number(before)},
                {"spaceAfterPt", number(after)}});
}

// The result points into `value` and lasts only as long as it does. An empty path gives `value`
// itself; a step into something that is not an object gives null.
const Json* walk(const Json& value, KeyPath path) {
  const Json* current = &value;
  for (std::string_view key : path) {
    if (!current->is_object()) return nullptr;
    current = current->find(key);
    if (!current) return nullptr;
  }
  return current;
}

}  // namespace

Json default_format_profile() {
  return group({
      {"id", "chinese_journal"},
      {"name", "中文核心期刊（GB/T 通用）"},
      {"shortLabel", "中文核心期刊"},
      {"description", "默认中文核心期刊规范"},
      {"page", group({{"widthMm", 210},
                      {"heightMm", 297},
                      {"topMm", 25.4},
                      {"bottomMm", 25.4},
                      {"leftMm", 25.4},
                      {"rightMm", 25.4},
                      {"showPageNumbers", true}})},
      {"fonts", group({{"eastAsiaBody", "SimSun"},
                       {"eastAsiaHeading", "SimHei"},
                       {"asciiBody", "Times New Roman"},
                       {"asciiHeading", "Times New Roman"}})},
      {"title", placed_numbers(20, true, "center", 6, 10)},
      {"subtitle", placed_numbers(14, false, "center", 2, 8)},
      {"headings", group({{"h1", placed_numbers(15, true, "left", 14, 6)},
                          {"h2", placed_numbers(13.5, true, "left", 12, 5)},
                          {"h3", placed_numbers(12, true, "left", 10, 4)},
                          {"h4", placed_numbers(10.5, true, "left", 8, 3)}})},
      {"body", group({{"sizePt", 10.5},
                      {"lineSpacing", 1.5},
                      {"spaceBeforePt", 0},
                      {"spaceAfterPt", 4},
                      {"alignment", "justify"},
                      {"firstLineIndentChars", 2}})},
      {"table", group({{"threeLine", true}, {"cellPaddingPt", 4.5}, {"fontSizePt", 9.5}, {"headerBold", true}})},
      {"caption", placed_numbers(9.5, true, "center", 8, 4)},
      {"reference", group({{"sizePt", 9}, {"lineSpacing", 1.25}, {"hangingIndentChars", 2}})},
  });
}

void merge_profile_overrides(Json& base, const Json& overrides) {
  if (!base.is_object() || !overrides.is_object()) return;
  for (const auto& [key, value] : overrides.members()) {
    if (value.is_null()) continue;
    Json* existing = base.find(key);
    // Overriding title with {"bold": false} keeps its sizePt of 20.
    if (existing && existing->is_object() && value.is_object()) {
      merge_profile_overrides(*existing, value);
    } else {
      // Also adds keys the base lacks. A plain value put over a group replaces the whole group:
      // after {"title": 5}, reading title, sizePt gives the fallback.
      base.set(key, value);
    }
  }
}

Json resolve_format_profile(const Json& caller_profile) {
  Json profile = default_format_profile();
  merge_profile_overrides(profile, caller_profile);
  return profile;
}

double json_number_at(const Json& value, KeyPath path, double fallback) {
  const Json* found = walk(value, path);
  // A number that yields no double also ends in the fallback.
  return found && found->is_number() ? found->as_double().value_or(fallback) : fallback;
}

std::string json_str_at(const Json& value, KeyPath path, std::string_view fallback) {
  const Json* found = walk(value, path);
  return found && found->is_string() ? found->text() : std::string(fallback);
}

bool json_bool_at(const Json& value, KeyPath path, bool fallback) {
  const Json* found = walk(value, path);
  return found && found->is_bool() ? *found->as_bool() : fallback;
}

}  // namespace orvanta::docx
