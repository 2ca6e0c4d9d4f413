// Inline LaTeX as plain Unicode text for a slide's preview: Greek letters, operators, arrows and accents as their
// characters, fractions as "a/b", and scripts as runs of their own that the preview draws smaller and shifted.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvanta::slides {

enum class SegmentKind { normal, subscript, superscript };

struct MathSegment {
  SegmentKind kind = SegmentKind::normal;
  /// Never empty.
  std::string content;

  bool operator==(const MathSegment&) const = default;
};

/// Never fails: what it does not know it writes out as text. Nesting deeper than 64 levels is kept as written.
std::vector<MathSegment> latex_to_unicode_segments(std::string_view formula);

/// The segments' texts joined, scripts in Unicode's sub- and superscript characters where it has them.
std::string flatten_script_text(std::string_view text);

}  // namespace orvanta::slides
