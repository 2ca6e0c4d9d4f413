/*
 * Turns a table element into an editor table by fixing the column widths first and then feeding
 * the rows to a builder from top to bottom. Widths come from the table grid, else from the first
 * row's cells, and are scaled to the page before any cell is built. The builder remembers, for
 * each grid column, the emitted cell in which a vertical merge began; a continuing cell lengthens
 * that one instead of being emitted. Row order therefore matters, since a merge can only go on
 * from rows already added. Of a cell's content only its direct paragraphs are converted.
 */
#include "commands/docx/import/tables.h"

#include <cmath>
#include <map>
#include <numeric>

#include "base/text.h"
#include "commands/docx/import/editor_json.h"

namespace orvanta::docx {
namespace {

using editor::node;

// Direct children only, which keeps the rows and cells of a nested table out of the outer one. The
// pointers refer into the tree, which must outlive them.
std::vector<const XmlElement*> children_named(const XmlElement& element, std::string_view local) {
  std::vector<const XmlElement*> found;
  for (const XmlNode& child : element.children) {
    if (const XmlElement* inner = child.element(); inner && has_local_name(*inner, local)) found.push_back(inner);
  }
  return found;
}

bool row_has_switch(const XmlElement* row, std::string_view name) {
  const XmlElement* properties = row ? xml_find_child(*row, "trPr") : nullptr;
  const XmlElement* flag = properties ? xml_find_child(*properties, name) : nullptr;
  return flag && is_switch_on(*flag);
}

std::vector<double> grid_widths(const XmlElement& table) {
  std::vector<double> widths;
  const XmlElement* grid = xml_find_child(table, "tblGrid");
  if (!grid) return widths;
  for (const XmlElement* column : children_named(*grid, "gridCol")) {
    // Columns without a positive width are skipped, so the list can be shorter than the grid.
    // emit_cell checks for that before it slices.
    const auto width = parse_number<double>(xml_get_attr(*column, "w").value_or(""));
    if (width && *width > 0) widths.push_back(*width);
  }
  return widths;
}

/// The first row's cell widths, or nothing at all when one cell's width is unknown.
std::vector<double> first_row_widths(const XmlElement* row) {
  std::vector<double> widths;
  if (!row) return widths;
  for (const XmlElement* cell : children_named(*row, "tc")) {
    const XmlElement* properties = xml_find_child(*cell, "tcPr");
    const XmlElement* width = properties ? xml_find_child(*properties, "tcW") : nullptr;
    if (!width) return {};
    const std::string type = ascii_lower(xml_get_attr(*width, "type").value_or("dxa"));
    const auto value = parse_number<double>(xml_get_attr(*width, "w").value_or(""));
    if (type == "auto" || type == "nil" || !value || !(*value > 0)) return {};
    const uint64_t span = cell_grid_span(properties);
    // Spans alone could make a small row claim millions of columns.
    if (widths.size() + span > kMaxGridSpan) return {};
    // A spanning cell is shared out evenly: 3000 over a span of 3 gives three columns of 1000. The
    // unit is not converted, because pixel_widths uses the values only in proportion to their
    // total.
    widths.insert(widths.end(), span, *value / static_cast<double>(span));
  }
  return widths;
}

std::optional<std::vector<uint32_t>> pixel_widths(std::vector<double> source, double page_width_px) {
  const double total = std::accumulate(source.begin(), source.end(), 0.0);
  if (source.empty() || !(total > 0)) return std::nullopt;
  // The per-column minimum can outgrow the page: 20 columns need 20 * 36 = 720 pixels, so a page
  // width of 602 gives way to 720.
  const double minimum = source.size() < 7 ? 48 : 36;
  const double target = std::max(minimum * static_cast<double>(source.size()), page_width_px);
  std::vector<double> widths = scale_column_widths(source, total, target, minimum);
  const double sum = std::accumulate(widths.begin(), widths.end(), 0.0);
  if (sum > 0) {
    // Raising narrow columns overshoots the target, so all are scaled back together. Widths of 100
    // and 9900 on 602 pixels become 48 and 595.98, then 45 and 557, which is 602 again. The floor
    // of 32 applies after this step.
    for (double& width : widths) width = std::max(std::round(width * target / sum), 32.0);
  }
  return column_widths_to_pixels(widths);
}

/// Where a vertical merge started: the emitted row and the cell within it.
struct MergeStart {
  // Indexes rather than pointers, since the row array can move its elements as it grows. Rows are
  // counted as emitted, not as in the source.
  size_t row = 0;
  size_t cell = 0;
};

/// The grid columns whose merge may go on in the next row, kept as ranges so that wide spans cost one entry.
class MergeSlots {
 public:
  // Ranges do not overlap, so only the last one starting at or before the column can cover it. The
  // end is exclusive: a range from 2 to 5 answers for 4 but not for 5.
  const MergeStart* at(size_t column) const {
    auto found = ranges_.upper_bound(column);
    if (found == ranges_.begin()) return nullptr;
    --found;
    return column < found->second.end ? &found->second.start : nullptr;
  }

  /// Makes the columns from `from` up to `to` continue `start`, or nothing.
  void assign(size_t from, size_t to, std::optional<MergeStart> start) {
    // Splitting at both edges first means that the erase removes whole ranges only. Clearing 1 to
    // 3 inside a range from 0 to 4 leaves 0 to 1 and 3 to 4, both still pointing to the same
    // start.
    split_at(from);
    split_at(to);
    ranges_.erase(ranges_.lower_bound(from), ranges_.lower_bound(to));
    if (start) ranges_.emplace(from, Range{to, *start});
  }

 private:
  struct Range {
    size_t end;
    MergeStart start;
  };

  void split_at(size_t column) {
    auto found = ranges_.upper_bound(column);
    if (found == ranges_.begin()) return;
    --found;
    if (found->first < column && column < found->second.end) {
      // The upper half is made first because it needs the old end. A column on an existing edge or
      // outside the range needs no split.
      ranges_.emplace(column, Range{found->second.end, found->second.start});
      found->second.end = column;
    }
  }

  std::map<size_t, Range> ranges_;
};

class TableBuilder {
 public:
  TableBuilder(std::optional<std::vector<uint32_t>> widths, const InlineContext& context)
      : widths_(std::move(widths)), context_(context) {}

  void add_row(const XmlElement& row, bool is_header) {
    Json::Array cells;
    // Counts grid columns, not cells; the two differ as soon as a cell spans.
    size_t position = 0;
    for (const XmlElement* cell : children_named(row, "tc")) {
      const XmlElement* properties = xml_find_child(*cell, "tcPr");
      const size_t span = cell_grid_span(properties);
      const XmlElement* merge = properties ? xml_find_child(*properties, "vMerge") : nullptr;
      const bool starts = merge && equals_ignore_ascii_case(xml_get_attr(*merge, "val").value_or(""), "restart");
      // A continuing cell with no open merge above it falls through and is emitted as an ordinary
      // cell, which keeps its content. A `vMerge` without a value is a continuation.
      if (merge && !starts && continue_merge(position)) {
        // The skipped cell still occupies its columns; without this step, later cells would look
        // up the wrong slots and widths.
        position += span;
        continue;
      }
      cells.push_back(emit_cell(*cell, is_header, position, span, starts, cells.size()));
      position += span;
    }
    if (!cells.empty()) rows_.push_back(node("tableRow", "content", std::move(cells)));
  }

  Json::Array take_rows() { return std::move(rows_); }

 private:
  /// Lengthens the merge that the slot at `position` points to; false when there is none.
  bool continue_merge(size_t position) {
    // Columns from `position` on have not been assigned in the current row, so the start found
    // here lies in a row already in rows_, never in the one being built.
    const MergeStart* start = slots_.at(position);
    if (!start) return false;
    Json& cell = rows_[start->row].slot("content").mutable_items()[start->cell];
    Json& attrs = cell.slot("attrs");
    const auto span = attrs["rowspan"].as_uint();
    attrs.set("rowspan", span ? *span + 1 : 2);
    return true;
  }

  Json emit_cell(const XmlElement& cell, bool is_header, size_t position, size_t span, bool starts, size_t index) {
    const size_t end = position + span;
    // Done for every emitted cell, so an ordinary cell ends whatever merge came down its columns.
    // The current row's future index is rows_.size(), as the row is appended once its cells are
    // complete.
    slots_.assign(position, end, starts ? std::optional(MergeStart{rows_.size(), index}) : std::nullopt);
    std::vector<Json::Member> attrs;
    if (span >= 2) attrs.emplace_back("colspan", span);
    if (starts) attrs.emplace_back("rowspan", 1);
    // Left out unless the known widths cover the whole span. A cell at position 1 with span 2
    // takes widths 1 and 2.
    if (widths_ && widths_->size() >= end) {
      attrs.emplace_back("colwidth", Json::Array(widths_->begin() + position, widths_->begin() + end));
    }
    std::vector<Json::Member> members;
    if (!attrs.empty()) members.emplace_back("attrs", Json::record(std::move(attrs)));
    members.emplace_back("content", cell_paragraphs(cell));
    return editor::node_with(is_header ? "tableHeader" : "tableCell", std::move(members));
  }

  Json::Array cell_paragraphs(const XmlElement& cell) const {
    Json::Array paragraphs;
    for (const XmlElement* paragraph : children_named(cell, "p")) {
      std::vector<Json::Member> members;
      if (const auto align = paragraph_alignment(*paragraph)) {
        members.emplace_back("attrs", Json::record({{"textAlign", *align}}));
      }
      if (Json::Array content = convert_paragraph_content(*paragraph, context_); !content.empty()) {
        members.emplace_back("content", std::move(content));
      }
      paragraphs.push_back(editor::node_with("paragraph", std::move(members)));
    }
    // The cell's content is never left empty: one without paragraphs gets a blank one.
    if (paragraphs.empty()) paragraphs.push_back(node("paragraph"));
    return paragraphs;
  }

  std::optional<std::vector<uint32_t>> widths_;
  const InlineContext& context_;
  MergeSlots slots_;
  Json::Array rows_;
};

}  // namespace

uint64_t cell_grid_span(const XmlElement* cell_properties) {
  const XmlElement* span = cell_properties ? xml_find_child(*cell_properties, "gridSpan") : nullptr;
  const auto value = span ? parse_number<uint64_t>(xml_get_attr(*span, "val").value_or("")) : std::nullopt;
  return value && *value >= 1 && *value <= kMaxGridSpan ? *value : 1;
}

Json convert_table(const XmlElement& table, double page_width_px, const InlineContext& context) {
  const std::vector<const XmlElement*> rows = children_named(table, "tr");
  // True for a table without rows as well, as `repeatHeader` below is.
  const bool cant_split =
      std::ranges::all_of(rows, [](const XmlElement* row) { return row_has_switch(row, "cantSplit"); });
  std::vector<double> source = grid_widths(table);
  if (source.empty()) source = first_row_widths(rows.empty() ? nullptr : rows.front());
  TableBuilder builder(pixel_widths(std::move(source), page_width_px), context);
  // The first row always becomes header cells; the `tblHeader` switch affects only `repeatHeader`.
  for (size_t index = 0; index < rows.size(); ++index) builder.add_row(*rows[index], index == 0);
  const Json attrs = Json::record({{"threeLine", is_three_line_table(table)},
                                   {"repeatHeader", rows.empty() || row_has_switch(rows.front(), "tblHeader")},
                                   {"cantSplit", cant_split}});
  return node("table", "attrs", attrs, "content", builder.take_rows());
}

}  // namespace orvanta::docx
