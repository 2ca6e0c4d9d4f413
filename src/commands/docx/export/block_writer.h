// Editor blocks as WordprocessingML: runs with their marks, links, tracked insertions and deletions, line breaks
// and equations, and the paragraphs, headings, list items, quotes, rules, page breaks, equations and tables that
// hold them. Pictures are written by no writer here: a block that holds one fails the export rather than lose it.
#pragma once

#include <vector>

#include "base/json.h"
#include "commands/docx/export/export_context.h"
#include "commands/docx/export/paragraph_layout.h"
#include "commands/docx/ooxml/xml_tree.h"

namespace orvanta::docx {

/// The run properties of an editor text under its marks, over `base` (a copy of the run properties the paragraph's
/// text had, or nothing to take the profile's fonts).
XmlElement text_run_properties(const Json& marks, const XmlElement* base);

/// The inline content with bold or italic added to every text that lacks it.
Json with_forced_marks(const Json& content, bool bold, bool italic);

/// Appends the content children for the inline nodes to `paragraph`.
void write_inline_content(XmlElement& paragraph, const Json& inline_nodes, const XmlElement* base_run_properties,
                          const ExportContext& context, ExportState& state);

/// The body elements for one editor block; nothing for an empty paragraph. A flattened list item or quote paragraph
/// (`_patchListKind`, `_patchBlockquote`) is written as the list item or quote it came from.
std::vector<XmlElement> write_body_block(const Json& block, const ExportContext& context, ExportState& state);

/// Whether a node or anything below it carries a mark of that type.
bool has_mark_below(const Json& node, std::string_view type);

}  // namespace orvanta::docx
