// An editor table as one WordprocessingML table: the grid from the cells' spans, column widths from stored widths
// or the length of the cell texts fitted to the text width, merged cells, a repeating header row, rows that never
// break across pages, and by default the three rules of a journal table.
#pragma once

#include <optional>
#include <vector>

#include "base/json.h"
#include "commands/docx/export/export_context.h"
#include "commands/docx/ooxml/xml_tree.h"

namespace orvanta::docx {

/// Nothing for a table without rows or columns.
std::optional<XmlElement> write_table_block(const Json& table, const ExportContext& context, ExportState& state);

/// A border element `w:{side}` of that style and width in eighths of a point.
XmlElement border_element(std::string_view side, std::string_view style, int width);

/// The borders of one cell: the three rules of a journal table, or single lines all round.
XmlElement cell_borders(bool three_line, size_t rows, bool first_row, bool last_row);

/// Each column's share of the text width in twips: from widths stored for every column, at least 720 each, or
/// from weights, each share at least `min_share` and each column at least 900.
std::vector<int64_t> known_widths_to_column_twips(const std::vector<double>& widths, double text_width);
std::vector<int64_t> weights_to_column_twips(const std::vector<double>& weights, double min_share, double text_width);

}  // namespace orvanta::docx
