// A paragraph's runs rewritten from a word-level diff of its old and new text: unchanged text keeps its character
// formatting and links character by character, changed text becomes tracked deletions and insertions (or, clean,
// plain runs).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "commands/docx/ooxml/xml_tree.h"

namespace orvanta::docx {

struct RunSegment {
  std::string text;
  /// A copy without `rPrChange`.
  std::optional<XmlElement> run_properties;
  /// Those of the nearest enclosing hyperlink.
  std::optional<std::vector<XmlAttribute>> hyperlink;
};

/// The text-bearing runs in order, those inside insertions, smart tags, content-control bodies and links included.
std::vector<RunSegment> collect_run_segments(const XmlElement& paragraph);

/// The tokens when their old and new sides spell the two texts, white space aside; otherwise nothing.
std::optional<std::vector<Json>> read_diff_tokens(const Json& tokens, std::string_view original,
                                                  std::string_view revised);

/// A `w:r` with a copy of the properties and the text, tabs and line feeds as `w:tab` and `w:br`.
XmlElement build_text_run(std::string_view text, const XmlElement* properties, bool deleted);

struct Revisions {
  std::string author;
  std::string date;
  /// The last id used by a tracked change or a comment.
  uint64_t& counter;
  bool clean = false;
};

/// The content that replaces the paragraph's text-bearing children.
std::vector<XmlElement> rewrite_runs_with_revisions(const std::vector<RunSegment>& segments, const XmlElement* base,
                                                    const std::vector<Json>& tokens, Revisions& revisions);

XmlElement revision_element(std::string name, Revisions& revisions);

}  // namespace orvanta::docx
