// The paragraphs of a Word document as the polishing assistant sees them: each one with visible text, its role,
// heading level and whether it is left alone by default and why, grouped into sections at the top headings, and
// the whole text once more as plain text with one line per table row. Indexes count as the body's paragraph list
// does, so "paragraph n" means the same paragraph to every command.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/record.h"

namespace orvanta::docx {

/// Its keys are written in byte order, as the polishing assistant has always read them.
struct ParagraphRecord {
  bool has_non_text = false;
  std::optional<int> heading_level;
  std::string id;
  /// Written only when true.
  bool in_table = false;
  std::optional<std::string> lock_reason;
  bool locked_by_default = false;
  uint64_t p_index = 0;
  /// "title", "heading", "body", "caption", "reference", "code" or "table_cell".
  std::string role;
  std::string section_id;
  std::string section_title;
  std::string text;
};
ORVANTA_RECORD(ParagraphRecord, camel_case, has_non_text, heading_level, id, (in_table, omit_empty), lock_reason,
               locked_by_default, (p_index, key("pIndex")), role, section_id, section_title, text)

struct SectionRecord {
  uint64_t char_count = 0;
  uint64_t editable_count = 0;
  std::string id;
  uint64_t level = 0;
  uint64_t paragraph_count = 0;
  std::string title;
};
ORVANTA_RECORD(SectionRecord, camel_case, char_count, editable_count, id, level, paragraph_count, title)

struct ParagraphExtraction {
  bool ok = true;
  std::vector<ParagraphRecord> paragraphs;
  std::vector<SectionRecord> sections;
  std::string plain_text;
  uint64_t total_paragraphs = 0;
  std::optional<std::string> error;
};
ORVANTA_RECORD(ParagraphExtraction, snake_case, ok, paragraphs, sections, plain_text, total_paragraphs, error)

/// Throws `Error`.
ParagraphExtraction extract_paragraphs(std::string_view bytes);

bool is_short_table_item(std::string_view text);
bool is_code_like(std::string_view text);
bool describes_figure_or_table(std::string_view text);
/// The heading level that a paragraph's text alone suggests.
std::optional<int> text_heading_level(std::string_view text, bool has_bold_run);

}  // namespace orvanta::docx
