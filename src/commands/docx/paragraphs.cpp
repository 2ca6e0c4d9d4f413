/*
 * Turns the bytes of a .docx into paragraph records, the sections they fall into and a plain-text
 * copy. `extract_paragraphs` walks the body's locators in document order and hands each paragraph
 * with text to two collectors: `Extraction` decides level, role and lock, `PlainText` rebuilds
 * lines. A references heading changes how later paragraphs are read, so the order of the `add`
 * calls matters. Sections are cut in a second pass, because the level to split at is known after
 * the last paragraph.
 */
#include "commands/docx/paragraphs.h"

#include <algorithm>

#include "base/error.h"
#include "base/text.h"
#include "commands/docx/import/styles.h"
#include "commands/docx/ooxml/package.h"
#include "commands/docx/ooxml/paragraph_text.h"

namespace orvanta::docx {
namespace {

struct Paragraph {
  const XmlElement* element;
  const ParagraphLocator* locator;
  size_t index;
  std::string text;
};

// `is_heading` is kept beside the level because a paragraph in a title style may carry a heading
// level too, and such a paragraph must not open a section.
struct Record {
  ParagraphRecord fields;
  bool is_heading = false;
};

bool has_cjk(std::string_view text) {
  for (size_t position = 0; position < text.size();) {
    const char32_t c = next_char(text, position);
    if (c >= 0x4E00 && c <= 0x9FFF) return true;
  }
  return false;
}

bool has_ascii_letter(std::string_view text) {
  return std::ranges::any_of(text, [](char c) { return is_ascii_alpha(c); });
}

// One bold run among the paragraph's direct children is enough; runs nested in a hyperlink and
// bold that comes from a style are not seen. A `b` without `val` means on.
bool has_bold_run(const XmlElement& paragraph) {
  for (const XmlNode& child : paragraph.children) {
    const XmlElement* run = child.element();
    if (!run || !has_local_name(*run, "r")) continue;
    const XmlElement* properties = xml_find_child(*run, "rPr");
    const XmlElement* bold = properties ? xml_find_child(*properties, "b") : nullptr;
    const auto value = bold ? xml_get_attr(*bold, "val") : std::nullopt;
    if (bold && (!value || (*value != "0" && *value != "off" && *value != "false"))) return true;
  }
  return false;
}

bool is_chinese_ordinal_heading(std::string_view t) {
  const std::string_view rest = skip_chars(t, kChineseCounting);
  if (rest.size() == t.size()) return false;
  for (const std::string_view separator : {"、", ".", "．"}) {
    if (const auto after = strip_prefix(rest, separator)) return !after->empty();
  }
  return false;
}

// "第3章 方法" loses "第" and then "3", and what is left starts with "章". The size comparison demands
// at least one numeral, so "第章" fails.
bool is_chapter_heading(std::string_view t) {
  const auto after = strip_prefix(t, "第");
  if (!after) return false;
  const std::string_view rest = skip_chars(*after, "0123456789一二三四五六七八九十百");
  return rest.size() != after->size() && starts_with_one_of(rest, "章节部分篇");
}

// The whole text must be the name, give or take ASCII case and closing colons: "References:"
// matches, "Appendix A" does not.
bool is_named_section(std::string_view t) {
  constexpr std::string_view kNames[] = {"摘要",     "引言",         "绪论",           "结论",           "总结",
                                         "致谢",     "附录",         "abstract",       "appendix",       "references",
                                         "参考文献", "bibliography", "acknowledgment", "acknowledgments"};
  std::string_view name = t;
  while (true) {
    const auto shorter = strip_suffix(name, ":").value_or(strip_suffix(name, "：").value_or(name));
    if (shorter.size() == name.size()) break;
    name = shorter;
  }
  return is_one_of(std::string_view(ascii_lower(trim(name))), kNames);
}

// Counts the parts of a dotted number before the first white space: "2.1 方法" gives 2 and "1.2.3.
// Setup" gives 3. "1. Intro" shrinks to the single piece "1" and gives nothing, which leaves it to
// `is_short_numbered_heading`.
std::optional<int> numbered_heading_depth(std::string_view t) {
  std::optional<size_t> space;
  for (size_t position = 0; position < t.size() && !space;) {
    const size_t start = position;
    if (is_whitespace(next_char(t, position))) space = start;
  }
  if (!space) return std::nullopt;
  std::string_view number = t.substr(0, *space);
  while (true) {
    const auto shorter = strip_suffix(number, ".").value_or(strip_suffix(number, "、").value_or(number));
    if (shorter.size() == number.size()) break;
    number = shorter;
  }
  const auto pieces = split(number, ".");
  if (pieces.size() < 2 || pieces.size() > 3) return std::nullopt;
  for (const std::string_view piece : pieces) {
    if (piece.empty() || piece.find_first_not_of("0123456789") != piece.npos) return std::nullopt;
  }
  return static_cast<int>(pieces.size());
}

// Handles a single number such as "3. Results". Up to 28 characters pass on their own; from 29 to
// 44 the paragraph needs a bold run as well.
bool is_short_numbered_heading(std::string_view t, bool bold) {
  const size_t length = char_count(t);
  if (length > 44 || contains(t, ':') || contains(t, "：")) return false;
  // `find_first_not_of` gives `npos` for a text of digits alone; `min` turns that into the full
  // length, so `substr` stays in range.
  const size_t digits = std::min(t.size(), t.find_first_not_of("0123456789"));
  if (digits == 0) return false;
  const std::string_view rest = t.substr(digits);
  const auto after = strip_prefix(rest, ". ").value_or(strip_prefix(rest, "、 ").value_or(rest));
  if (after.size() == rest.size() || after.empty()) return false;
  return bold || length <= 28;
}

class Extraction {
 public:
  explicit Extraction(const StyleMap& styles) : styles_(styles) {}

  // Must be called in document order, since `in_references_` carries over from one paragraph to
  // the next. Table paragraphs get no heading level and leave that state alone.
  void add(const Paragraph& paragraph) {
    Record record{
        .fields = {.id = fmt::format("p_{}", paragraph.index), .p_index = paragraph.index, .text = paragraph.text}};
    ParagraphRecord& fields = record.fields;
    fields.in_table = paragraph.locator->in_table;
    const std::string style = ascii_lower(paragraph_style_name(*paragraph.element, styles_));
    fields.has_non_text = has_protected_inline_content(*paragraph.element);
    if (!fields.in_table) {
      fields.heading_level = heading_level(*paragraph.element, styles_);
      if (!fields.heading_level) {
        fields.heading_level = text_heading_level(paragraph.text, has_bold_run(*paragraph.element));
      }
      any_level_one_ |= fields.heading_level == 1;
      // Runs before the role is chosen, so a level-1 heading that ends the references is already
      // outside them.
      update_references(paragraph.text, fields.heading_level);
    }
    const auto [role, reason] = fields.in_table ? table_role(paragraph.text) : body_role(style, paragraph.text, fields);
    fields.role = role;
    record.is_heading = role == "heading";
    fields.locked_by_default = reason || fields.has_non_text;
    if (reason) {
      fields.lock_reason = std::string(*reason);
    } else if (fields.has_non_text) {
      fields.lock_reason = "含插图/公式/域代码/批注";
    }
    records_.push_back(std::move(record));
  }

  /// Splits at level 1 when some paragraph is a level-1 heading, else at level 2.
  std::pair<std::vector<ParagraphRecord>, std::vector<SectionRecord>> sections() {
    const int split_level = any_level_one_ ? 1 : 2;
    std::vector<SectionRecord> sections;
    SectionRecord current{.id = "sec_0", .title = "文档开头"};
    size_t counter = 0;
    std::vector<ParagraphRecord> paragraphs;
    // Moves the records' contents out, so `sections` can be called once, after the last `add`.
    for (Record& record : records_) {
      ParagraphRecord& fields = record.fields;
      if (record.is_heading && fields.heading_level && *fields.heading_level <= split_level) {
        current = {.id = fmt::format("sec_{}", ++counter),
                   .level = static_cast<uint64_t>(*fields.heading_level),
                   .title = std::string(first_chars(fields.text, 48))};
      }
      fields.section_id = current.id;
      fields.section_title = current.title;
      // A section enters the list with its first paragraph, so "sec_0" appears only when some
      // paragraph comes before any splitting heading. The counts grow in the listed copy;
      // `current` keeps its zeros.
      if (sections.empty() || sections.back().id != current.id) sections.push_back(current);
      SectionRecord& section = sections.back();
      ++section.paragraph_count;
      section.char_count += char_count(fields.text);
      section.editable_count += fields.locked_by_default ? 0 : 1;
      paragraphs.push_back(std::move(fields));
    }
    return {std::move(paragraphs), std::move(sections)};
  }

 private:
  using Role = std::pair<std::string_view, std::optional<std::string_view>>;

  // A heading of level 2 or deeper stays inside the references; a level-1 heading closes them,
  // unless it is itself a references heading.
  void update_references(const std::string& text, std::optional<int> level) {
    if (is_references_heading(text)) {
      in_references_ = true;
    } else if (level && in_references_) {
      in_references_ = *level != 1;
    }
  }

  // The first match wins: a heading inside the references stays a heading, and a long entry is a
  // reference before it can be taken for code. The second half of the pair is the lock reason.
  Role body_role(const std::string& style, const std::string& text, const ParagraphRecord& record) const {
    constexpr std::string_view kTitleStyles[] = {"title", "subtitle", "标题", "副标题", "文档标题"};
    if (is_one_of(trim(style), kTitleStyles)) return {"title", std::nullopt};
    if (record.heading_level) return {"heading", std::nullopt};
    if (in_references_ && (is_numbered_entry_text(text) || char_count(text) > 20)) return {"reference", "参考文献"};
    // A caption style settles it; by text alone, "图1 显示了结果" is no caption because of its verb.
    if (contains(style, "caption") || contains(style, "题注") ||
        (char_count(text) <= 140 && is_caption_text(text) && !describes_figure_or_table(text))) {
      return {"caption", "图/表题注"};
    }
    if (is_code_like(text)) return {"code", "代码/路径条目"};
    return {"body", std::nullopt};
  }

  // Short items are tested first, so a brief path in a cell is a locked cell rather than code.
  static Role table_role(const std::string& text) {
    if (is_short_table_item(text)) return {"table_cell", "表格表头/短项单元格"};
    if (is_code_like(text)) return {"code", "代码/路径条目"};
    return {"table_cell", std::nullopt};
  }

  const StyleMap& styles_;
  std::vector<Record> records_;
  bool any_level_one_ = false;
  bool in_references_ = false;
};

/// Table rows become one line each, their cells joined by " | ".
class PlainText {
 public:
  // Cells pile up until the row changes or a paragraph outside a table arrives. Each paragraph
  // counts as a cell of its own, so a cell with two of them adds two.
  void add(const Paragraph& paragraph) {
    if (!paragraph.locator->in_table) {
      flush();
      lines_.push_back(paragraph.text);
      return;
    }
    if (!cells_.empty() && paragraph.locator->table_row != row_) flush();
    row_ = paragraph.locator->table_row;
    // A line break inside a cell would tear the row's single line apart.
    cells_.push_back(replace_all(paragraph.text, "\n", " "));
  }

  std::string finish() {
    flush();
    return join(lines_, "\n\n");
  }

 private:
  void flush() {
    if (!cells_.empty()) lines_.push_back(fmt::format("| {} |", join(cells_, " | ")));
    cells_.clear();
    row_.reset();
  }

  std::vector<std::string> lines_;
  std::vector<std::string> cells_;
  std::optional<size_t> row_;
};

}  // namespace

// Text that ends like a sentence, spans lines, exceeds 72 characters or reads as a caption is
// ruled out first. A colon is not among the endings, so "References:" still gets level 1. A single
// number, tried last, gives level 2.
std::optional<int> text_heading_level(std::string_view text, bool has_bold_run) {
  const std::string_view t = trim(text);
  constexpr std::string_view kEndings[] = {"。", "！", "？", ".", "!", "?", ";", "；", "，", ","};
  if (t.empty() || contains(t, '\n') || char_count(t) > 72 || is_caption_text(t)) return std::nullopt;
  if (std::ranges::any_of(kEndings, [&](std::string_view ending) { return t.ends_with(ending); })) return std::nullopt;
  if (is_chinese_ordinal_heading(t) || is_chapter_heading(t) || is_named_section(t)) return 1;
  if (const auto depth = numbered_heading_depth(t)) return depth;
  if (is_short_numbered_heading(t, has_bold_run)) return 2;
  return std::nullopt;
}

// True for labels and values rather than sentences: empty, a filler, or free of letters such as
// "12.5%". Chinese text may have 14 characters and no sentence mark, other text four words without
// a closing ".", "!" or "?".
bool is_short_table_item(std::string_view text) {
  const std::string_view t = trim(text);
  const std::string lower = ascii_lower(t);
  constexpr std::string_view kFillers[] = {"-", "/", "na", "--", "tbd", "n/a", "—", "todo", "none", "待填", "[待填]"};
  if (t.empty() || is_one_of(std::string_view(lower), kFillers)) return true;
  const bool cjk = has_cjk(t);
  if (!cjk && !has_ascii_letter(t)) return true;
  if (cjk) {
    constexpr std::string_view kSentenceMarks[] = {"。", "！", "？", "；", "，"};
    return char_count(t) < 15 && !contains_any(t, kSentenceMarks);
  }
  return split_whitespace(t).size() <= 4 && !t.ends_with('.') && !t.ends_with('!') && !t.ends_with('?');
}

// Weaker signs allow fewer words: 10 with an operator, 6 with ";", 3 with "/", 2 with a file
// extension.
bool is_code_like(std::string_view text) {
  const std::string_view t = trim(text);
  if (t.empty()) return false;
  constexpr std::string_view kPrefixes[] = {"```",     "$ ",    "> ",   "http://", "https://", "SELECT ",
                                            "import ", "from ", "def ", "class ",  "fn ",      "pub ",
                                            "const ",  "let ",  "{",    "["};
  // Comes before the prose test, so a URL with "?" in it or a "> " line in Chinese still counts.
  if (starts_with_any(t, kPrefixes)) return true;
  constexpr std::string_view kProse[] = {"。", "！", "？", "!", "?"};
  if (char_count(t) > 180 || contains_any(t, kProse) || has_cjk(t)) return false;
  const size_t words = split_whitespace(t).size();
  constexpr std::string_view kOperators[] = {"://", "\\", "==", "!=", ":=", "=>", "->", "()", "{"};
  if (contains_any(t, kOperators)) return words < 11;
  if (words <= 6 && contains(t, ';')) return true;
  if (words <= 3 && contains(t, '/') && !t.ends_with('.')) return true;
  if (words >= 3 || t.ends_with('.')) return false;
  constexpr std::string_view kExtensions[] = {".py",   ".rs",   ".ts",   ".tsx", ".js",  ".jsx", ".json",
                                              ".yaml", ".yml",  ".toml", ".sql", ".sh",  ".bat", ".ps1",
                                              ".xml",  ".html", ".css",  ".md",  ".tex", ".bib", ".csv",
                                              ".docx", ".pdf",  ".png",  ".jpg", ".svg", ".exe", ".wasm"};
  const std::string lower = ascii_lower(t);
  return std::ranges::any_of(kExtensions, [&](std::string_view ending) { return lower.ends_with(ending); });
}

// Tells a sentence about a figure from its caption. The English verbs need a space on both sides,
// so "Figure 2 shows the setup" matches and "Table 1 Trade shows" does not.
bool describes_figure_or_table(std::string_view text) {
  constexpr std::string_view kChinese[] = {"展示了", "显示了", "显示",   "表明",   "给出了", "给出",
                                           "列出了", "列出",   "对比了", "比较了", "汇总了", "总结了",
                                           "说明了", "验证了", "可见",   "所示"};
  constexpr std::string_view kEnglish[] = {" shows ",    " show ",    " presents ",   " present ",      " illustrates ",
                                           " compares ", " lists ",   " summarizes ", " demonstrates ", " reports ",
                                           " depicts ",  " reveals ", " confirms ",   " indicates "};
  const std::string_view t = trim(text);
  return contains_any(t, kChinese) || contains_any(ascii_lower(t), kEnglish);
}

ParagraphExtraction extract_paragraphs(std::string_view bytes) {
  const ZipReader archive = open_docx_archive(bytes, "打开 .docx 失败: ");
  validate_docx_archive(archive);
  uint64_t document_total = 0, styles_total = 0;
  const auto document_text = read_docx_part_text(archive, "word/document.xml", document_total);
  if (!document_text) fail("DOCX 缺少 word/document.xml");
  const StyleMap styles = load_style_map(read_docx_part_text(archive, "word/styles.xml", styles_total));
  const XmlDocument document = parse_xml_document(*document_text);
  const XmlElement& body = require_body_element(xml_find_child(document.root, "body"));
  const std::vector<ParagraphLocator> locators = collect_body_paragraphs(body);
  Extraction extraction(styles);
  PlainText plain;
  for (size_t index = 0; index < locators.size(); ++index) {
    const XmlElement* element = element_at(body, locators[index].path);
    if (!element) continue;
    Paragraph paragraph{element, &locators[index], index, paragraph_plain_text(*element)};
    // A skipped paragraph still uses up its index, so ids may have gaps and `total_paragraphs` can
    // exceed the number of records.
    if (paragraph.text.empty()) continue;
    extraction.add(paragraph);
    plain.add(paragraph);
  }
  auto [paragraphs, sections] = extraction.sections();
  return {.paragraphs = std::move(paragraphs),
          .sections = std::move(sections),
          .plain_text = plain.finish(),
          .total_paragraphs = locators.size()};
}

}  // namespace orvanta::docx
