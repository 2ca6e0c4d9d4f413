// A changed paragraph or table rewritten from a copy of its stored element, so that its properties, bookmarks,
// comment anchors and everything else the editor does not model stay. A text edit keeps the runs and their
// properties and changes only the text that differs; a change of formatting, links or breaks rewrites the runs.
#pragma once

#include <optional>

#include "base/json.h"
#include "commands/docx/export/export_context.h"
#include "commands/docx/ooxml/xml_tree.h"

namespace orvanta::docx {

/// `imported` is what the import made of `original`. Nothing when the paragraph holds content that a rewrite must
/// not touch, or runs whose content the editor does not carry.
std::optional<XmlElement> patch_paragraph(const XmlElement& original, const Json& imported, const Json& edited,
                                          const ExportContext& context, ExportState& state);

/// Cell by cell. Nothing when rows or cells were added or removed, or a changed cell holds protected content.
std::optional<XmlElement> patch_table(const XmlElement& original, const Json& imported, const Json& edited,
                                      const ExportContext& context, ExportState& state);

/// Whether the marks of the two texts differ over the text that the edit left alone. An editor text without any
/// mark counts as unchanged formatting.
bool inline_format_differs(const Json& imported_content, const Json& edited_content);

}  // namespace orvanta::docx
