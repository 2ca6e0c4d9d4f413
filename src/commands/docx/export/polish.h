// The polishing assistant's sentence rewrites written into a Word package: each revision finds its paragraph by
// index and old text, and its changes become tracked deletions and insertions with the reason as a comment (or, in
// the clean mode, plain new text). A revision that cannot be placed safely is skipped and its reason returned.
#pragma once

#include <string>
#include <vector>

#include <optional>
#include "base/json.h"

namespace orvanta::docx {

struct PolishResult {
  std::string package;
  size_t applied_count = 0;
  size_t skipped_count = 0;
  std::vector<std::string> skipped_reasons;
};

/// Switches revision tracking on in the settings part (or in an empty one).
std::string enable_track_revisions(const std::optional<std::string>& settings);
/// Adds an `Override` for the part unless one names it already.
std::string ensure_content_type_override(const std::optional<std::string>& types, std::string_view part,
                                         std::string_view type);
/// Adds a relationship of that type to the target, with the next free id, unless one exists.
std::string ensure_part_relationship(const std::optional<std::string>& relationships, std::string_view type,
                                     std::string_view target);

/// Throws `Error` for a package that cannot be read or written.
PolishResult polish_docx(std::string_view package, const Json::Array& revisions, std::string_view mode,
                         std::string_view author);

}  // namespace orvanta::docx
