// The namespace, relationship-type and content-type identifiers that the writers put into a package: the
// transitional Office Open XML ones, named by their role.
#pragma once

#include <string_view>

namespace orvanta::docx::names {

inline constexpr std::string_view kWordMain = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr std::string_view kMath = "http://schemas.openxmlformats.org/officeDocument/2006/math";
inline constexpr std::string_view kDocumentRelationships =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr std::string_view kPackageRelationships =
    "http://schemas.openxmlformats.org/package/2006/relationships";
inline constexpr std::string_view kContentTypes = "http://schemas.openxmlformats.org/package/2006/content-types";
/// Followed by the type's own name: "styles", "comments", "image".
inline constexpr std::string_view kRelationshipType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
/// Followed by the part's own ending: "comments+xml", "settings+xml".
inline constexpr std::string_view kWordContentType = "application/vnd.openxmlformats-officedocument.wordprocessingml.";

}  // namespace orvanta::docx::names
