// How a paragraph written fresh is laid out: its properties (style, numbering, spacing, indent, alignment, breaks)
// and the run settings its text is written with, from the block's role and attributes over the formatting profile.
#pragma once

#include <string_view>

#include "base/json.h"
#include "commands/docx/export/export_context.h"
#include "commands/docx/ooxml/xml_tree.h"

namespace orvanta::docx {

struct ParagraphLayout {
  XmlElement properties;
  /// The run properties every run of the paragraph starts from: fonts and size.
  XmlElement run_properties;
  /// Forced on every run, whatever the text's own marks.
  bool bold = false;
  bool italic = false;
};

/// For a paragraph or heading, or a list item or quote paragraph flattened with `_patchListKind` or
/// `_patchBlockquote`; `number_id` is the list's numbering instance, empty for none.
ParagraphLayout layout_paragraph(const Json& block, std::string_view number_id, const ExportContext& context);

/// `w:spacing` in twips and line multiples; a negative value is left out.
void set_paragraph_spacing(XmlElement& properties, double before, double after, double line);

void set_paragraph_alignment(XmlElement& properties, std::string_view align);

/// A run's base properties: fonts, size in points, bold and italic.
XmlElement export_run_properties(std::string_view east_asia, std::string_view ascii, double size, bool bold,
                                 bool italic);

}  // namespace orvanta::docx
