// One body-level Word table as an editor table: its flags from borders and row properties, column widths scaled to
// the page's text area, merged cells as spans, and the cells' paragraphs as inline content.
#pragma once

#include "base/json.h"
#include "commands/docx/import/inline_content.h"

namespace orvanta::docx {

/// Spans beyond this count as 1: no real table is that wide, and a span sizes the cell's slots.
inline constexpr uint64_t kMaxGridSpan = 1024;

/// The `gridSpan` of a cell's properties, 1 when absent, unreadable, 0 or above `kMaxGridSpan`.
uint64_t cell_grid_span(const XmlElement* cell_properties);

Json convert_table(const XmlElement& table, double page_width_px, const InlineContext& context);

}  // namespace orvanta::docx
