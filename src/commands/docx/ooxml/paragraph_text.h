// What a reader sees of WordprocessingML paragraphs: their plain text, where the body's paragraphs stand, and which
// paragraphs hold content that a rewrite must not touch. The body's paragraph list is the numbering that every
// command speaking of "paragraph n" shares.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "commands/docx/ooxml/xml_tree.h"

namespace orvanta::docx {

/// The visible text of a paragraph: runs, insertions, links and equations; deletions and fields' own markup not.
std::string paragraph_plain_text(const XmlElement& paragraph);
void run_plain_text(const XmlElement& run, std::string& out);
/// The runs inside insertions, smart tags, links and content-control bodies.
void inline_container_text(const XmlElement& container, std::string& out);
/// The text of an equation's `t` elements, trimmed.
std::string math_plain_text(const XmlElement& equation);

bool has_page_break(const XmlElement& element);
/// Drawings, equations, fields, notes, comment anchors, content controls, page and column breaks.
bool has_protected_inline_content(const XmlElement& element);

/// The text of the `text` nodes of an editor inline array, trimmed.
std::string editor_inline_text(const Json& inline_nodes);

/// Without any white-space character.
std::string remove_whitespace(std::string_view text);

struct ParagraphLocator {
  /// Child positions from the walked element down to the paragraph; every kind of child counts.
  std::vector<size_t> path;
  bool in_table = false;
  std::optional<size_t> table_row;
};

/// The paragraphs of the body and of its tables and block-level content controls, in document order. Rows are
/// numbered from 1 across all tables.
std::vector<ParagraphLocator> collect_body_paragraphs(const XmlElement& body);

/// The element that the path leads to, if it still does.
const XmlElement* element_at(const XmlElement& from, const std::vector<size_t>& path);

}  // namespace orvanta::docx
