// The paragraphs of a Word document as the polishing assistant sees them: each one with visible text, its role,
// heading level and whether it is left alone by default and why, grouped into sections at the top headings, and
// the whole text once more as plain text with one line per table row. Indexes count as the body's paragraph list
// does, so "paragraph n" means the same paragraph to every command.
#pragma once

#include <string_view>

#include "base/json.h"

namespace orvanta::docx {

/// The reply: `ok`, `paragraphs`, `sections`, `plain_text`, `total_paragraphs`, `error`. Throws `Error`.
Json extract_paragraphs(std::string_view bytes);

bool is_short_table_item(std::string_view text);
bool is_code_like(std::string_view text);
bool describes_figure_or_table(std::string_view text);
/// The heading level that a paragraph's text alone suggests.
std::optional<int> text_heading_level(std::string_view text, bool has_bold_run);

}  // namespace orvanta::docx
