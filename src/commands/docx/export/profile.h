// The formatting profile: one JSON object that states how a document is laid out and set (page, fonts, title,
// headings, body, tables, captions, references). The export and every later reader of a profile go through the
// built-in profile, the merge of a caller's overrides over it, and the three typed readers below; a reader never
// fails, it answers its caller's fall-back when a key is missing or holds a value of another type.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "base/json.h"

namespace orvanta::docx {

using KeyPath = std::initializer_list<std::string_view>;

/// A fresh copy of the built-in profile "chinese_journal"; callers own and change it.
Json default_format_profile();

/// Merges `overrides` into `base` key by key: objects merge recursively, `null` keeps the base value, anything else
/// replaces whole. Nothing happens unless both are objects.
void merge_profile_overrides(Json& base, const Json& overrides);

/// The built-in profile with the caller's profile merged over it when that is an object; any other value is ignored.
Json resolve_format_profile(const Json& caller_profile);

double json_number_at(const Json& value, KeyPath path, double fallback);
std::string json_str_at(const Json& value, KeyPath path, std::string_view fallback);
bool json_bool_at(const Json& value, KeyPath path, bool fallback);

}  // namespace orvanta::docx
