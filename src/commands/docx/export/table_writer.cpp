/*
 * Turns an editor table held as JSON into a w:tbl element. The rows are collected first and their
 * spans give the number of grid columns; without any column nothing is written. Column widths then
 * come from the widths stored in the cells or, failing that, from the lengths of their texts, and
 * are scaled to the text width in twips. A row writer emits the rows from top to bottom and
 * remembers which columns a vertically merged cell still covers, so rows must reach it in document
 * order. Borders are set on each cell, from its place in the table.
 */
#include "commands/docx/export/table_writer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "base/text.h"
#include "commands/docx/export/block_writer.h"
#include "commands/docx/export/paragraph_layout.h"
#include "commands/docx/export/profile.h"
#include "commands/docx/ooxml/paragraph_text.h"

namespace orvanta::docx {
namespace {

/// Spans beyond this many columns or rows are taken as this many, so a hostile span cannot make a huge grid.
constexpr size_t kMaxSpan = 64;

// Rounds halves away from zero. NaN is caught first because llround gives no defined result for
// it.
int64_t rounded(double value) { return std::isnan(value) ? 0 : static_cast<int64_t>(std::llround(value)); }

void push(XmlElement& parent, XmlElement child) { parent.children.push_back({std::move(child)}); }

// Anything but a non-negative integer counts as 1, and the rest is held within 1 to kMaxSpan: 0
// gives 1, 3 gives 3, 200 gives 64.
size_t span_of(const Json& cell, std::string_view key) {
  const Json& value = cell["attrs"][key];
  const auto given = value.is_integer() ? value.as_int() : std::nullopt;
  // Negative values must leave here, before the cast to size_t, which would turn -1 into a huge
  // number and so into a span of 64.
  if (!given || *given < 0) return 1;
  return std::clamp<size_t>(static_cast<size_t>(*given), 1, kMaxSpan);
}

// The pointers refer into `table`, which must outlive the returned list. Children of any other
// type are dropped, so row numbers later on count table rows only.
std::vector<const Json*> table_rows(const Json& table) {
  std::vector<const Json*> rows;
  for (const Json& row : table["content"].items()) {
    if (row.is_object() && row["type"].text() == "tableRow") rows.push_back(&row);
  }
  return rows;
}

// Lays the cells out on a grid to find its width. `counts[k]` holds how many further rows column k
// is still covered by a cell from above. Take a first row with a cell of rowspan 2 and a plain
// cell: counts becomes 1, 0 and the width 2. In the second row the covered column is skipped, its
// count falls to 0, and a single cell lands in column 1, so the width stays 2.
size_t column_count(const std::vector<const Json*>& rows) {
  std::vector<size_t> counts;
  size_t columns = 0;
  for (const Json* row : rows) {
    size_t c = 0;
    const auto skip = [&] {
      while (c < counts.size() && counts[c] > 0) --counts[c++];
    };
    // Columns covered from above are passed before the first cell and again after each cell, so a
    // cell starts at a free column. Each pass also uses up one covered row.
    skip();
    for (const Json& cell : (*row)["content"].items()) {
      const size_t start = c;
      c = std::min(start + span_of(cell, "colspan"), kMaxSpan);
      if (counts.size() < c) counts.resize(c, 0);
      const size_t rows_spanned = span_of(cell, "rowspan");
      // The current row is already taken by the cell itself, hence one less than the span. The
      // maximum keeps a longer cover that is already recorded.
      for (size_t k = start; k < c && rows_spanned >= 2; ++k) counts[k] = std::max(counts[k], rows_spanned - 1);
      skip();
    }
    columns = std::max({columns, c, counts.size()});
  }
  return std::min(columns, kMaxSpan);
}

// Gives widths only if every column has one; a single gap returns nothing and the caller estimates
// all of them, so stored and estimated widths are never mixed.
std::optional<std::vector<double>> stored_widths(const std::vector<const Json*>& rows, size_t columns) {
  std::vector<std::optional<double>> slots(columns);
  for (const Json* row : rows) {
    size_t p = 0;
    for (const Json& cell : (*row)["content"].items()) {
      const Json& widths = cell["attrs"]["colwidth"];
      for (size_t j = 0; j < widths.items().size(); ++j) {
        const auto value = widths[j].is_number() ? widths[j].as_double() : std::nullopt;
        // The first usable width for a column wins and later rows do not replace it. Values of 10
        // or less are ignored, and entries past the grid are dropped to stay inside `slots`.
        if (value && *value > 10 && p + j < columns && !slots[p + j]) slots[p + j] = *value;
      }
      p += span_of(cell, "colspan");
    }
  }
  std::vector<double> widths;
  for (const auto& slot : slots) {
    if (!slot) return std::nullopt;
    widths.push_back(*slot);
  }
  return widths;
}

// Joins all text nodes depth first with nothing between them, which is enough for measuring a
// length.
std::string node_plain_text(const Json& node) {
  std::string text = node["type"].text() == "text" ? node["text"].text() : "";
  for (const Json& child : node["content"].items()) text += node_plain_text(child);
  return text;
}

// Weighs each column by a high but not extreme text length, so that one very long cell does not
// take over the table.
std::vector<double> estimated_weights(const std::vector<const Json*>& rows, size_t columns) {
  std::vector<double> weights;
  for (size_t k = 0; k < columns; ++k) {
    std::vector<size_t> lengths;
    for (const Json* row : rows) {
      const Json::Array& cells = (*row)["content"].items();
      if (cells.size() > k) lengths.push_back(char_count(trim(node_plain_text(cells[k]))));
    }
    if (lengths.empty()) {
      // Reached when no row has this many cells, for example when spans make the grid wider than
      // every row's cell list. The neutral weight keeps one entry per column.
      weights.push_back(10);
      continue;
    }
    std::ranges::sort(lengths);
    // Picks the length about 85% of the way up the sorted list. With 10 lengths the index is
    // floor(8.5) = 8, the ninth shortest, so the single longest is passed over; with one length it
    // is index 0.
    const size_t at =
        std::min(static_cast<size_t>(std::floor(0.85 * static_cast<double>(lengths.size()))), lengths.size() - 1);
    // Limits the contrast between columns: a text of 2 characters weighs 6 and one of 400 weighs
    // 56.
    weights.push_back(std::clamp<double>(static_cast<double>(lengths[at]), 6, 56));
  }
  return weights;
}

// The type `dxa` marks the value as twentieths of a point, so callers must pass twips.
XmlElement width_element(std::string name, int64_t twips) {
  return xml_element_with_attrs(std::move(name), {{"w:w", std::to_string(twips)}, {"w:type", "dxa"}});
}

// `margin` and `text_width` are in twips, while `font_size` stays in points.
struct TableSettings {
  bool three_line;
  int64_t margin;
  double font_size;
  bool header_bold;
  int64_t text_width;
};

// Attributes of the table take precedence over the profile, and the profile over the built-in
// defaults.
TableSettings settings_of(const Json& table, const ExportContext& context) {
  const Json& attrs = table["attrs"];
  const Json* flag = attrs.is_object() ? attrs.find("threeLine") : nullptr;
  bool three_line = json_bool_at(context.profile, {"table", "threeLine"}, true);
  // A boolean on the table decides, and a missing or null flag leaves the profile's choice. Any
  // other value, even 0 or a string, switches the three rules on.
  if (flag && flag->is_bool())
    three_line = *flag->as_bool();
  else if (flag && !flag->is_null())
    three_line = true;
  const Json* padding = attrs.is_object() ? attrs.find("cellPaddingPt") : nullptr;
  const double points = padding && padding->is_number()
                            ? *padding->as_double()
                            : json_number_at(context.profile, {"table", "cellPaddingPt"}, 4.5);
  // At least 100 mm is kept, so wide page margins cannot bring the width to zero or below. A page
  // of 210 mm with margins of 25 mm on each side leaves 160 mm, which becomes 160 / 25.4 * 1440,
  // rounded to 9071 twips.
  const double text_mm = std::max(context.page_width_mm - context.left_mm - context.right_mm, 100.0);
  // Points become twips by a factor of 20, with a floor of 40: the default padding of 4.5 gives
  // 90, and a padding of 1 gives 40 instead of 20.
  return {three_line, std::max<int64_t>(rounded(points * 20), 40),
          json_number_at(context.profile, {"table", "fontSizePt"}, 9.5),
          json_bool_at(context.profile, {"table", "headerBold"}, true), rounded(text_mm / 25.4 * 1440)};
}

struct RowStyle {
  double size;
  bool bold;
};

// Writes one block of a cell as a single paragraph, whatever the block's type; only its
// `textAlign` and inline content are read.
XmlElement cell_paragraph(const Json& block, const RowStyle& style, const ExportContext& context, ExportState& state) {
  XmlElement properties = xml_element_new("w:pPr");
  set_paragraph_spacing(properties, 1, 1, 1.15);
  // An explicit zero overrides a first-line indent that the paragraph style may carry, which would
  // otherwise shift the text in the cell.
  push(properties, xml_element_with_attrs("w:ind", {{"w:firstLine", "0"}}));
  const Json& align = block["attrs"]["textAlign"];
  set_paragraph_alignment(properties, align.is_string() ? align.text() : "left");
  XmlElement paragraph = xml_element_new("w:p");
  push(paragraph, std::move(properties));
  const XmlElement run = export_run_properties(style.bold ? context.east_asia_heading : context.east_asia_body,
                                               context.ascii_body, style.size, false, false);
  // Content that is not an array is replaced by an empty one, so a block without text still yields
  // a paragraph with its spacing and alignment.
  const Json content =
      with_forced_marks(block["content"].is_array() ? block["content"] : Json::array(), style.bold, false);
  write_inline_content(paragraph, content, &run, context, state);
  return paragraph;
}

// What one grid column still owes to a cell from above: `remaining` counts the rows yet to be
// covered, and `span` is the width of the merged cell, kept on its leftmost column only.
struct MergeSlot {
  size_t remaining = 0;
  size_t span = 1;
};

// Keeps the vertical merges open from one row to the next. row() must therefore be called once per
// row, in order from 0. The settings, context and state are held by reference and must outlive the
// writer.
class TableRows {
 public:
  TableRows(const TableSettings& settings, std::vector<int64_t> widths, size_t row_count, const ExportContext& context,
            ExportState& state)
      : settings_(settings),
        widths_(std::move(widths)),
        rows_(row_count),
        slots_(widths_.size()),
        context_(context),
        state_(state) {}

  // Walks the grid columns with `c` and the source cells with `i`. The two drift apart because a
  // covered column gets a continuation cell without using up a source cell. The loop ends only
  // when every grid column is filled.
  XmlElement row(const Json& row, size_t r) {
    const Json::Array& cells = row["content"].items();
    // With two or more rows the first one is the header, whatever its cell types. A table of one
    // row has a header only if one of its cells says so.
    const bool header = rows_ >= 2 ? r == 0 : std::ranges::any_of(cells, [](const Json& c) {
      return c.is_object() && c["type"].text() == "tableHeader";
    });
    XmlElement tr = xml_element_new("w:tr");
    XmlElement properties = xml_element_new("w:trPr");
    push(properties, xml_element_new("w:cantSplit"));
    if (header) push(properties, xml_element_new("w:tblHeader"));
    push(tr, std::move(properties));
    const RowStyle style{settings_.font_size, header && settings_.header_bold};
    const size_t columns = widths_.size();
    for (size_t c = 0, i = 0; c < columns;) {
      if (slots_[c].remaining > 0) {
        // A continuation cell repeats the column span of the cell that opened the merge, so that
        // both cover the same grid columns.
        const size_t n = std::min(std::max<size_t>(slots_[c].span, 1), columns - c);
        // Every column of the block is counted down, not just the leftmost, or the others would
        // look covered after the merge has ended. The test keeps the unsigned count from wrapping
        // below 0.
        for (size_t k = c; k < c + n; ++k) slots_[k].remaining -= slots_[k].remaining > 0 ? 1 : 0;
        XmlElement tc = xml_element_new("w:tc");
        push(tc, cell_properties(c, n, "", r, r + 1 == rows_));
        // A table cell must hold at least one paragraph, even when it only continues a merge.
        push(tc, xml_element_new("w:p"));
        push(tr, std::move(tc));
        c += n;
        continue;
      }
      // A row with fewer cells than the grid has columns, or with an entry that is not an object,
      // is filled up with empty cells one column wide.
      const Json* cell = i < cells.size() && cells[i].is_object() ? &cells[i] : nullptr;
      const size_t n = cell ? std::min(span_of(*cell, "colspan"), columns - c) : 1;
      const size_t extent = cell ? span_of(*cell, "rowspan") : 1;
      if (extent >= 2) {
        // A cell at column 1 with colspan 2 and rowspan 3 sets slot 1 to 2 rows and span 2, and
        // slot 2 to 2 rows and span 1. Each of the next two rows then writes one continuation cell
        // of width 2 at column 1 and lowers both counts.
        for (size_t k = 0; k < n; ++k) slots_[c + k] = {extent - 1, k == 0 ? n : 1};
      }
      XmlElement tc = xml_element_new("w:tc");
      // A merged cell that reaches the bottom of the table counts as last although it starts
      // higher up, so it can carry the closing line.
      push(tc, cell_properties(c, n, extent >= 2 ? "restart" : std::optional<std::string_view>(), r,
                               r + extent >= rows_ || r + 1 == rows_, true));
      const Json blocks = cell && (*cell)["content"].is_array() ? (*cell)["content"]
                                                                : Json::array({Json::object({{"type", "paragraph"}})});
      for (const Json& block : blocks.items()) push(tc, cell_paragraph(block, style, context_, state_));
      push(tr, std::move(tc));
      ++i;
      c += n;
    }
    return tr;
  }

 private:
  // `merge` has three states: nothing for a cell outside any vertical merge, "restart" for the
  // cell that opens one, and an empty string for a cell that continues one, written as w:vMerge
  // without a value.
  XmlElement cell_properties(size_t c, size_t n, std::optional<std::string_view> merge, size_t r, bool last,
                             bool margins = false) const {
    XmlElement properties = xml_element_new("w:tcPr");
    int64_t width = 0;
    for (size_t k = c; k < c + n; ++k) width += widths_[k];
    push(properties, width_element("w:tcW", width));
    if (n >= 2) push(properties, xml_element_with_attrs("w:gridSpan", {{"w:val", std::to_string(n)}}));
    if (merge) {
      push(properties, merge->empty() ? xml_element_new("w:vMerge")
                                      : xml_element_with_attrs("w:vMerge", {{"w:val", std::string(*merge)}}));
    }
    if (margins) {
      XmlElement margin = xml_element_new("w:tcMar");
      push(margin, width_element("w:top", settings_.margin));
      push(margin, width_element("w:bottom", settings_.margin));
      // The sides get 40 twips, or 2 points, more than top and bottom: a margin of 90 gives 130.
      push(margin, width_element("w:left", settings_.margin + 40));
      push(margin, width_element("w:right", settings_.margin + 40));
      push(properties, std::move(margin));
    }
    push(properties, cell_borders(settings_.three_line, rows_, r == 0, last));
    return properties;
  }

  const TableSettings& settings_;
  // Must stay declared before `slots_`, which takes its size from this member after the
  // constructor's parameter has been moved from.
  std::vector<int64_t> widths_;
  size_t rows_;
  std::vector<MergeSlot> slots_;
  const ExportContext& context_;
  ExportState& state_;
};

}  // namespace

XmlElement border_element(std::string_view side, std::string_view style, int width) {
  return xml_element_with_attrs(fmt::format("w:{}", side), {{"w:val", std::string(style)},
                                                            {"w:sz", std::to_string(width)},
                                                            {"w:space", "0"},
                                                            {"w:color", style == "none" ? "auto" : "000000"}});
}

// In the three-line style the first row has a 1.5 point line above it, a 0.75 point line closes
// the header, and a 1.5 point line ends the table. Sides without a line are written as "none"
// rather than left out. The elements follow the order top, left, bottom, right that the schema
// asks for.
XmlElement cell_borders(bool three_line, size_t rows, bool first_row, bool last_row) {
  XmlElement borders = xml_element_new("w:tcBorders");
  if (!three_line) {
    for (const char* side : {"top", "left", "bottom", "right"}) push(borders, border_element(side, "single", 4));
    return borders;
  }
  push(borders, first_row ? border_element("top", "single", 12) : border_element("top", "none", 0));
  push(borders, border_element("left", "none", 0));
  // Only a table of two or more rows has a header line. In a table of one row the same cell is
  // first and last, and gets the heavy line at top and bottom.
  if (first_row && rows >= 2)
    push(borders, border_element("bottom", "single", 6));
  else
    push(borders, last_row ? border_element("bottom", "single", 12) : border_element("bottom", "none", 0));
  push(borders, border_element("right", "none", 0));
  return borders;
}

// Scales the widths in proportion, so their unit does not matter: 100 and 300 on 9071 twips become
// 2268 and 6803. The floor of 720 is applied afterwards without taking from the other columns, so
// the sum may exceed the text width.
std::vector<int64_t> known_widths_to_column_twips(const std::vector<double>& widths, double text_width) {
  double total = 0;
  for (double width : widths) total += width;
  // Keeps the division below defined when the widths add up to zero.
  total = std::max(total, 1.0);
  std::vector<int64_t> twips;
  for (double width : widths) twips.push_back(std::max<int64_t>(rounded(text_width * width / total), 720));
  return twips;
}

// Raises small shares first, then divides by their new sum to fit the width again. Weights 6 and
// 54 with a minimum share of 0.18 on 9000 twips have shares 0.1 and 0.9; the first becomes 0.18,
// the sum 1.08, and the columns 1500 and 7500. The floor of 900 comes last, so many narrow columns
// can still exceed the text width.
std::vector<int64_t> weights_to_column_twips(const std::vector<double>& weights, double min_share, double text_width) {
  double total = 0;
  for (double weight : weights) total += weight;
  total = std::max(total, 1.0);
  std::vector<double> shares;
  double share_total = 0;
  for (double weight : weights) share_total += shares.emplace_back(std::max(weight / total, min_share));
  share_total = std::max(share_total, 1.0);
  std::vector<int64_t> twips;
  for (double share : shares) twips.push_back(std::max<int64_t>(rounded(text_width * share / share_total), 900));
  return twips;
}

std::optional<XmlElement> write_table_block(const Json& table, const ExportContext& context, ExportState& state) {
  const std::vector<const Json*> rows = table_rows(table);
  const size_t columns = rows.empty() ? 0 : column_count(rows);
  if (columns == 0) return std::nullopt;
  const TableSettings settings = settings_of(table, context);
  const double text_width = static_cast<double>(settings.text_width);
  const auto stored = stored_widths(rows, columns);
  // The minimum share for estimated widths is 0.18 up to four columns and 0.85 divided by the
  // number of columns from five on, so the minimums together never claim more than 85% of the
  // width.
  std::vector<int64_t> widths =
      stored ? known_widths_to_column_twips(*stored, text_width)
             : weights_to_column_twips(estimated_weights(rows, columns),
                                       std::min(0.85 / static_cast<double>(columns), 0.18), text_width);
  XmlElement tbl = xml_element_new("w:tbl");
  XmlElement properties = xml_element_new("w:tblPr");
  push(properties, xml_element_with_attrs("w:jc", {{"w:val", "center"}}));
  push(properties, width_element("w:tblW", settings.text_width));
  XmlElement borders = xml_element_new("w:tblBorders");
  // Switches off table-wide lines, including those of a table style, so that only the borders set
  // on each cell show.
  for (const char* side : {"top", "left", "bottom", "right", "insideH", "insideV"}) {
    push(borders, border_element(side, "none", 0));
  }
  push(properties, std::move(borders));
  push(tbl, std::move(properties));
  XmlElement grid = xml_element_new("w:tblGrid");
  for (int64_t width : widths) push(grid, xml_element_with_attrs("w:gridCol", {{"w:w", std::to_string(width)}}));
  push(tbl, std::move(grid));
  // The widths are moved away here, so the grid above has to be written first.
  TableRows writer(settings, std::move(widths), rows.size(), context, state);
  for (size_t r = 0; r < rows.size(); ++r) push(tbl, writer.row(*rows[r], r));
  return tbl;
}

}  // namespace orvanta::docx
