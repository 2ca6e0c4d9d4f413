/*
 * Turns the editor's document into a list of findings in two stages: a walk over the top-level
 * blocks, then checks that need the whole document. The walk fills one AuditRun with counts, block
 * numbers, excerpts, caption numbers and citation numbers, and already appends the findings a
 * single block can settle. check_document reads that state and appends the rest, so it has to run
 * after the last block has been visited. Issue counts, score and summary are derived from the
 * finished list and come last. JSON of an unexpected shape is skipped or given a default at the
 * point where it is read.
 */
#include "commands/docx/audit/audit.h"

#include <fmt/format.h>

#include <cmath>

#include "base/text.h"
#include "commands/docx/audit/audit_issue.h"
#include "commands/docx/audit/caption_numbering.h"
#include "commands/docx/audit/citations.h"
#include "commands/docx/export/profile.h"
#include "commands/docx/import/styles.h"
#include "commands/docx/ooxml/paragraph_text.h"

namespace orvanta::docx {
namespace {

/// Checked in this order before the word test; the first one found is the block's hit.
constexpr std::string_view kPlaceholderMarks[] = {"[待填]", "[TBD]", "[TODO]", "待补充实验数据", "[待补充", "[INSERT"};
// Drift counts only above the tolerance: with a profile indent of 2, a paragraph at 2.3 passes and
// one at 2.5 counts.
constexpr double kIndentTolerance = 0.4;
// With a profile spacing of 1.5, a paragraph at 1.6 passes and one at 1.7 counts.
constexpr double kLineSpacingTolerance = 0.12;
// Points taken off 100 per finding: two errors and three warnings cost 28 + 21 = 49 and leave 51.
// Passed checks cost nothing.
constexpr int64_t kErrorPenalty = 14;
constexpr int64_t kWarningPenalty = 7;

// The excerpt is a copy, because the block's text is a local of visit_block and is gone when the
// later checks read the note.
struct BlockNote {
  size_t block = 0;
  std::string excerpt;
};

// Kept in document order, since the level check compares a heading with the one before it.
struct HeadingNote {
  size_t block = 0;
  int64_t level = 1;
  std::string excerpt;
};

// The pattern is a view, so it has to refer to a string literal; a view into the block's text
// would dangle by the time check_placeholders prints it.
struct PlaceholderHit {
  std::string_view pattern;
  size_t block = 0;
  std::string excerpt;
};

/// The working state of one audit; nothing outlives the call.
struct AuditRun {
  // The resolved profile, not the caller's argument; check_passes and summary_of read further
  // fields from it.
  Json profile;
  // Both numbers are copied out of the profile before the walk starts, because visit_body compares
  // paragraphs with them as it goes.
  double profile_indent = 2;
  double profile_spacing = 1.5;
  // Includes the entries the walk skips, so block numbers stay equal to positions in the source
  // array.
  size_t block_count = 0;
  size_t headings = 0, body_paragraphs = 0, tables = 0, three_line_tables = 0, images = 0, references = 0;
  // These count paragraphs, not findings: each total becomes at most one finding, with the number
  // in its title.
  size_t indent_drift = 0, line_drift = 0;
  // Set by a docTitle paragraph with text at any position, or by a level 1 heading in block 0.
  bool has_title = false;
  std::vector<size_t> empty_paragraphs;
  std::vector<BlockNote> leading_spaces;
  std::vector<HeadingNote> heading_notes;
  std::vector<PlaceholderHit> placeholders;
  std::vector<CaptionEntry> figure_captions, table_captions;
  // Filled from different paragraphs, the cited numbers from non-reference ones and the others
  // from reference entries, and compared once the walk is over.
  NumberSet cited, reference_numbers;
  /// Findings made during the walk, in block order, ahead of the document-wide ones.
  AuditIssues issues;
};

// Gives null both for a missing key and for a node without an attribute object, so callers need a
// single test.
const Json* attribute(const Json& node, std::string_view key) {
  const Json* attrs = node.find("attrs");
  return attrs && attrs->is_object() ? attrs->find(key) : nullptr;
}

// Goes depth first and joins text nodes without a separator, so a mark split over two neighbouring
// runs, "[TB" and "D]", still reads as "[TBD]". Nodes of other types add only what their children
// hold.
void append_text(const Json& node, std::string& out) {
  if (!node.is_object()) return;
  if (const Json* type = node.find("type"); type && type->is_string() && type->text() == "text") {
    if (const Json* text = node.find("text"); text && text->is_string()) out += text->text();
    return;
  }
  const Json* content = node.find("content");
  if (!content || !content->is_array()) return;
  for (const Json& child : content->items()) append_text(child, out);
}

std::string node_text(const Json& node) {
  std::string text;
  append_text(node, text);
  return text;
}

std::string excerpt(std::string_view text, size_t chars) { return std::string(first_chars(text, chars)); }

/// The shortest text that reads back as the same value: 2, 1.5, 10.5.
std::string number_text(double value) { return fmt::format("{}", value); }

std::optional<std::string_view> placeholder_in(std::string_view text) {
  for (const std::string_view mark : kPlaceholderMarks) {
    if (contains(text, mark)) return mark;
  }
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && is_ascii_alnum(text[i])) continue;
    const std::string_view piece = text.substr(start, i - start);
    // Returns a literal instead of piece, because piece points into the block's text and the
    // recorded hit outlives that text.
    if (piece == "TODO" || piece == "TBD") return piece == "TODO" ? "TODO" : "TBD";
    start = i + 1;
  }
  return std::nullopt;
}

/// Two typed spaces at the start of a paragraph, or one ideographic space there, fight the automatic indent.
bool has_leading_spaces(std::string_view text) {
  // Tabs and no-break spaces count like typed spaces, and the first other character ends the
  // search: one space before a letter gives false, one space before an ideographic space gives
  // true.
  size_t seen = 0;
  for (size_t position = 0; position < text.size();) {
    const char32_t c = next_char(text, position);
    if (c == U'\u3000') return true;
    if (c != '\t' && c != ' ' && c != U'\u00A0') return false;
    if (++seen == 2) return true;
  }
  return false;
}

// Looks at direct children only; an image nested deeper in the paragraph is not seen.
bool holds_image(const Json& paragraph) {
  const Json* content = paragraph.find("content");
  if (!content || !content->is_array()) return false;
  for (const Json& child : content->items()) {
    const Json* type = child.is_object() ? child.find("type") : nullptr;
    if (type && type->is_string() && type->text() == "image") return true;
  }
  return false;
}

// A missing or non-numeric value is no drift, so only paragraphs that carry an explicit number are
// compared with the profile.
bool drifts(const Json* value, double expected, double tolerance) {
  const auto number = value && value->is_number() ? value->as_double() : std::nullopt;
  return number && std::abs(*number - expected) > tolerance;
}

// A paragraph that looks like a caption stays in the body count and in both drift tests; its
// finding is added on top.
void visit_body(AuditRun& run, const Json& paragraph, std::string_view t, size_t block) {
  ++run.body_paragraphs;
  // The length limit keeps long prose that merely opens like a caption from being reported.
  if (char_count(t) <= 100 && is_caption_text(t)) {
    run.issues.push_back(
        {.id = fmt::format("unmarked-cap-{}", block),
         .severity = "warn",
         .category = "语义角色",
         .title = "检测到图题/表题未标记为居中题注角色",
         .detail = fmt::format("段落「{}」疑似图表题注，建议通过一键排版设为居中题注格式。", first_chars(t, 42)),
         .block_index = block,
         .snippet = excerpt(t, 48),
         .fixable = true});
  }
  run.indent_drift += drifts(attribute(paragraph, "firstLineIndentChars"), run.profile_indent, kIndentTolerance);
  run.line_drift += drifts(attribute(paragraph, "lineSpacing"), run.profile_spacing, kLineSpacingTolerance);
}

// Files the number under its kind, since the two lists are checked separately later. A caption
// without a readable number joins neither list and gives no finding.
void visit_caption(AuditRun& run, std::string_view t, size_t block) {
  if (const auto figure = parse_caption_number(t, CaptionKind::figure)) {
    run.figure_captions.push_back({figure->label, block, figure->number});
  } else if (const auto table = parse_caption_number(t, CaptionKind::table)) {
    run.table_captions.push_back({table->label, block, table->number});
  }
}

// Takes the text in two forms: `text` keeps the leading whitespace that has_leading_spaces needs,
// `t` is the trimmed view used for matching and excerpts.
void visit_paragraph(AuditRun& run, const Json& paragraph, const std::string& text, std::string_view t, size_t block) {
  const Json* role_value = attribute(paragraph, "blockRole");
  // A paragraph with no role, or with one that is not a string, is treated as body text.
  const std::string role = role_value && role_value->is_string() ? role_value->text() : "body";
  // Has to precede the empty test: a paragraph holding nothing but an image has no text and would
  // be listed as empty. The early return also leaves the role, indent and citations of such a
  // paragraph unread.
  if (holds_image(paragraph)) {
    ++run.images;
    return;
  }
  // Blank paragraphs leave before the role is looked at, so they do not raise the body count and
  // cannot make a document count as filled.
  if (remove_whitespace(text).empty()) {
    run.empty_paragraphs.push_back(block);
    return;
  }
  if (has_leading_spaces(text)) run.leading_spaces.push_back({block, excerpt(t, 42)});
  if (role == "body") {
    visit_body(run, paragraph, t, block);
  } else if (role == "caption") {
    visit_caption(run, t, block);
  } else if (role == "docTitle") {
    run.has_title = true;
  } else if (role == "reference") {
    ++run.references;
    if (const auto number = parse_reference_number(t)) run.reference_numbers.insert(*number);
  }
  // A reference entry usually opens with its own number, such as "[3]". Collecting that would make
  // the entry cite itself, and it could no longer be reported as uncited.
  if (role != "reference") collect_cited_numbers(t, run.cited);
}

void visit_table(AuditRun& run, const Json& table, std::string_view t, size_t block) {
  // The position among tables, starting at 1, is what the title shows, while the id uses the block
  // number: a second table in block 9 is "表 #2" with id "tbl-grid-9".
  const size_t ordinal = ++run.tables;
  const Json* three_line = attribute(table, "threeLine");
  // A table without the attribute counts as three-line; a finding needs a value that reads as
  // false.
  if (!three_line || three_line->as_bool() != false) {
    ++run.three_line_tables;
    return;
  }
  run.issues.push_back({.id = fmt::format("tbl-grid-{}", block),
                        .severity = "warn",
                        .category = "表格规范",
                        .title = fmt::format("表 #{} 仍为普通网格线", ordinal),
                        .detail = "学术期刊通常要求使用三线表（顶底 1.5pt、表头下 0.75pt、隐藏竖线）。",
                        .block_index = block,
                        .snippet = excerpt(t, 48),
                        .fixable = true});
}

void visit_heading(AuditRun& run, const Json& heading, std::string_view t, size_t block) {
  ++run.headings;
  const Json* level_value = attribute(heading, "level");
  // A missing or non-integer level falls back to 1, so a malformed heading still takes part in the
  // level check.
  const int64_t level = level_value && level_value->is_integer() ? level_value->as_int().value_or(1) : 1;
  run.heading_notes.push_back({block, level, excerpt(t, 48)});
  // A level 1 heading that opens the document stands in for a docTitle paragraph; the same heading
  // in block 1 does not.
  if (block == 0 && level == 1) run.has_title = true;
}

// Entries without a string type are passed over but keep their number. Types other than the three
// handled at the end are searched for placeholders and nothing else.
void visit_block(AuditRun& run, const Json& node, size_t block) {
  const Json* type = node.is_object() ? node.find("type") : nullptr;
  if (!type || !type->is_string()) return;
  const std::string text = node_text(node);
  // This view points into `text`, so `text` must stay a named local for as long as the visitors
  // run.
  const std::string_view t = trim(text);
  if (!t.empty()) {
    // At most one hit is kept per block, so the placeholder total counts blocks and not single
    // marks.
    if (const auto pattern = placeholder_in(t)) run.placeholders.push_back({*pattern, block, excerpt(t, 60)});
  }
  if (type->text() == "paragraph") visit_paragraph(run, node, text, t, block);
  if (type->text() == "table") visit_table(run, node, t, block);
  if (type->text() == "heading") visit_heading(run, node, t, block);
}

/// The first key present decides; a value that is not an array lists nothing.
std::vector<std::string> lost_features(const Json& inspection) {
  std::vector<std::string> features;
  for (const std::string_view key : {"lost_features", "lostFeatures", "reasons"}) {
    const Json* list = inspection.find(key);
    if (!list) continue;
    if (!list->is_array()) break;
    for (const Json& item : list->items()) {
      if (item.is_string()) features.push_back(item.text());
    }
    break;
  }
  return features;
}

// The first key present decides here too, and a value other than boolean true counts as not set.
bool complex_flag(const Json& inspection) {
  for (const std::string_view key : {"is_complex_ooxml", "isComplexOoxml", "is_protected", "isProtected"}) {
    if (const Json* flag = inspection.find(key)) return flag->is_bool() && flag->as_bool() == true;
  }
  return false;
}

// Captions, references and titles set as docTitle are not counted here, so a document made only of
// those is empty too. Both the empty-document error and the score of 0 rest on this test.
bool is_empty_document(const AuditRun& run) {
  return run.body_paragraphs == 0 && run.headings == 0 && run.tables == 0 && run.images == 0;
}

void check_content(const AuditRun& run, const Json& inspection, AuditIssues& issues) {
  if (is_empty_document(run)) {
    issues.push_back({.id = "empty-document",
                      .severity = "error",
                      .category = "内容完整性",
                      .title = "当前文档尚无有效正文内容",
                      .detail = "请先输入正文、导入 .docx 文稿或由写作助手生成草稿后再执行规范体检。"});
  }
  // The emptiness check above needs no inspection report; what follows does.
  if (!inspection.is_object()) return;
  const std::vector<std::string> features = lost_features(inspection);
  // Either sign is enough: a set flag without a list, or a list without the flag.
  if (!complex_flag(inspection) && features.empty()) return;
  // With the flag alone there is nothing to name, so a general term fills both the title and the
  // snippet.
  const std::string named = features.empty() ? std::string("复杂 OOXML 元素") : join(features, "、");
  issues.push_back({.id = "ooxml-fidelity-loss",
                    .severity = "error",
                    .category = "OOXML 保真度",
                    .title = fmt::format("原文档含富文本不可无损往返元素（{}）", named),
                    .detail = "Tiptap 编辑器内已自动降级为受保护预览模式，直接导出会丢失上述原生 Word "
                              "结构，请使用「另存为新副本」或在审校润色流程中执行原位补丁。",
                    .snippet = named});
}

// Each kind of blemish gives one finding with the total in its title. The lists were filled in
// block order, so front() is the earliest place and supplies the id and the block to jump to.
void check_cleanliness(const AuditRun& run, AuditIssues& issues) {
  if (!run.empty_paragraphs.empty()) {
    const size_t first = run.empty_paragraphs.front();
    issues.push_back({.id = fmt::format("empty-paras-{}", first),
                      .severity = "warn",
                      .category = "文档清洗",
                      .title = fmt::format("全文存在 {} 处多余空行/分页空段", run.empty_paragraphs.size()),
                      .detail = "空回车、软回车或分页空段会破坏学术版面节奏，点击一键修复即可自动清除。",
                      .block_index = first,
                      .fixable = true});
  }
  if (!run.leading_spaces.empty()) {
    const BlockNote& first = run.leading_spaces.front();
    issues.push_back(
        {.id = fmt::format("leading-spaces-{}", first.block),
         .severity = "warn",
         .category = "文档清洗",
         .title = fmt::format("检测到 {} 段存在段首手打空格/全角空格", run.leading_spaces.size()),
         .detail = fmt::format("首处位于「{}」，手打空格会与自动首行缩进叠加造成双重错位。", first.excerpt),
         .block_index = first.block,
         .snippet = first.excerpt,
         .fixable = true});
  }
}

void check_structure(const AuditRun& run, const Json& first_block, AuditIssues& issues) {
  // Starting at 0 keeps the first heading from counting as a jump, whatever its level.
  int64_t previous = 0;
  for (const HeadingNote& heading : run.heading_notes) {
    // Both are at least 1 here, so the difference cannot overflow.
    if (previous >= 1 && heading.level > previous && heading.level - previous > 1) {
      issues.push_back({.id = fmt::format("h-jump-{}", heading.block),
                        .severity = "warn",
                        .category = "标题层级",
                        .title = fmt::format("标题跨级跳跃（H{} → H{}）", previous, heading.level),
                        .detail = fmt::format("「{}」从 {} 级标题直接跳到 {} 级标题，建议补齐中间层级。",
                                              heading.excerpt, previous, heading.level),
                        .block_index = heading.block,
                        .snippet = heading.excerpt});
    }
    // Each heading is measured against its direct predecessor: H1, H3, H4 gives one finding at H3,
    // and going back from H3 to H1 gives none.
    previous = heading.level;
  }
  // Documents of fewer than two blocks are let off, which also means first_block is read only when
  // it is a real block.
  if (!run.has_title && run.block_count >= 2) {
    issues.push_back({.id = "missing-doc-title",
                      .severity = "warn",
                      .category = "文档结构",
                      .title = "未识别到正规「文档主标题」角色",
                      .detail = "文档首段未标记为主标题（docTitle），导出 Word 时可能无法按期刊要求居中加粗排布。",
                      .snippet = excerpt(node_text(first_block), 48),
                      .fixable = true});
  }
}

// Takes the second list by value and moves its elements out, so the strings of a returned
// temporary are not copied.
void append_all(AuditIssues& issues, AuditIssues more) {
  issues.insert(issues.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

// These findings cover the whole document, so they name no block and keep the default index of 0.
void check_body_format(const AuditRun& run, AuditIssues& issues) {
  const std::string indent = number_text(run.profile_indent);
  const std::string spacing = number_text(run.profile_spacing);
  if (run.indent_drift > 0) {
    issues.push_back({.id = "body-indent-drift",
                      .severity = "warn",
                      .category = "正文规范",
                      .title = fmt::format("{} 段正文首行缩进与当前规范（{} 字符）不一致", run.indent_drift, indent),
                      .detail = "点击「按规范一键排版」即可统一全篇首行缩进。",
                      .fixable = true});
  }
  if (run.line_drift > 0) {
    issues.push_back({.id = "body-line-drift",
                      .severity = "warn",
                      .category = "正文规范",
                      .title = fmt::format("{} 段正文行距与当前规范（{} 倍）不一致", run.line_drift, spacing),
                      .detail = "点击「按规范一键排版」即可统一全篇行距。",
                      .fixable = true});
  }
}

// Adds the positive findings. They have severity "pass", which count_issues leaves out of its
// totals, so they do not change the score.
void check_passes(const AuditRun& run, AuditIssues& issues) {
  const Json& profile = run.profile;
  // Without the first condition a document with no tables would pass, as 0 equals 0.
  if (run.tables > 0 && run.tables == run.three_line_tables) {
    issues.push_back(
        {.id = "pass-three-line",
         .severity = "pass",
         .category = "表格规范",
         .title = fmt::format("全部 {} 张表格均符合标准学术三线表", run.tables),
         .detail = fmt::format("导出 Word 将自动套用顶底 1.5pt / 表头下 0.75pt 线宽、自适应列宽与表内 {}pt 字体。",
                               number_text(json_number_at(profile, {"table", "fontSizePt"}, 9.5)))});
  }
  // Only the four layout measures matter here; a body paragraph reported as an unmarked caption
  // does not prevent the pass.
  const bool clean =
      run.indent_drift == 0 && run.line_drift == 0 && run.empty_paragraphs.empty() && run.leading_spaces.empty();
  if (run.body_paragraphs > 0 && clean) {
    issues.push_back({.id = "pass-body-format",
                      .severity = "pass",
                      .category = "正文规范",
                      .title = fmt::format("全部 {} 段正文排版与「{}」规范一致", run.body_paragraphs,
                                           json_str_at(profile, {"shortLabel"}, "中文核心期刊")),
                      .detail = fmt::format("{} + {} {}pt · {} 倍行距 · 首行缩进 {} 字符 · 无多余空行。",
                                            json_str_at(profile, {"fonts", "eastAsiaBody"}, "SimSun"),
                                            json_str_at(profile, {"fonts", "asciiBody"}, "Times New Roman"),
                                            number_text(json_number_at(profile, {"body", "sizePt"}, 10.5)),
                                            number_text(run.profile_spacing), number_text(run.profile_indent))});
  }
  // Asks for body text first, so that an empty document is not praised for having no placeholders.
  if (run.body_paragraphs > 0 && run.placeholders.empty()) {
    issues.push_back({.id = "pass-no-placeholders",
                      .severity = "pass",
                      .category = "内容完整性",
                      .title = "未检测到未填写的 [待填] / TBD 占位符",
                      .detail = "正文及表格字段均已填写完毕。"});
  }
}

// Reports the total and the first hit in a single error, so ten unfinished blocks cost the score
// 14 points and not 140.
void check_placeholders(const AuditRun& run, AuditIssues& issues) {
  if (run.placeholders.empty()) return;
  const PlaceholderHit& first = run.placeholders.front();
  issues.push_back({.id = fmt::format("placeholder-{}", first.block),
                    .severity = "error",
                    .category = "内容完整性",
                    .title = fmt::format("全文残留 {} 处待补充占位符（如 {}）", run.placeholders.size(), first.pattern),
                    .detail = fmt::format("首处位于「{}」，交稿前请补全真实数据或正式申报信息。", first.excerpt),
                    .block_index = first.block,
                    .snippet = first.excerpt});
}

/// The document-wide checks, in the order their findings are listed.
void check_document(AuditRun& run, const Json& first_block, const Json& inspection) {
  // An alias for a member of the run that the checks also receive as const. They append to it
  // while reading other fields, so a check must not hold a reference into run.issues across a
  // push_back.
  AuditIssues& issues = run.issues;
  check_content(run, inspection, issues);
  check_cleanliness(run, issues);
  check_structure(run, first_block, issues);
  // Figures and tables go through the same check in separate calls, and the label keeps their ids
  // apart.
  append_all(issues, check_caption_numbering(run.figure_captions, "图题"));
  append_all(issues, check_caption_numbering(run.table_captions, "表题"));
  append_all(issues, citation_consistency_issues(run.cited, run.reference_numbers, run.block_count));
  check_placeholders(run, issues);
  check_body_format(run, issues);
  check_passes(run, issues);
}

struct IssueCounts {
  size_t errors = 0, warnings = 0, fixable = 0;
};

// Relies on the severity strings being exactly "error", "warn" and "pass"; a finding with another
// value would not lower the score.
IssueCounts count_issues(const AuditIssues& issues) {
  IssueCounts counts;
  for (const AuditIssue& issue : issues) {
    counts.errors += issue.severity == "error";
    counts.warnings += issue.severity == "warn";
    // A passed check has nothing to repair, so it is left out even if its flag were set.
    counts.fixable += issue.severity != "pass" && issue.fixable;
  }
  return counts;
}

// An empty document is set to 0 outright, since its one error would otherwise leave it at 86. A
// penalty above 100 gives 0 as well, which keeps the result from going negative: eight errors cost
// 112.
int64_t score_of(const AuditRun& run, const IssueCounts& counts) {
  const auto penalty = static_cast<int64_t>(kErrorPenalty * counts.errors + kWarningPenalty * counts.warnings);
  if (is_empty_document(run) || penalty > 100) return 0;
  return 100 - penalty;
}

// The last three entries count findings, while the others count blocks seen in the walk.
Json stats_of(const AuditRun& run, const IssueCounts& counts) {
  return Json::object({{"headings", run.headings},
                       {"bodyParagraphs", run.body_paragraphs},
                       {"tables", run.tables},
                       {"threeLineTables", run.three_line_tables},
                       {"images", run.images},
                       {"references", run.references},
                       {"placeholders", run.placeholders.size()},
                       {"emptyParagraphs", run.empty_paragraphs.size()},
                       {"fixableIssues", counts.fixable},
                       {"errors", counts.errors},
                       {"warnings", counts.warnings}});
}

// The arguments fill the placeholders by position, so rewording the sentence must keep their
// order.
std::string summary_of(const AuditRun& run, const IssueCounts& counts, int64_t score) {
  return fmt::format(
      "按「{}」规范完成实测体检（{}/100 分）：{} 项必改 · {} 项建议优化（其中 {} 项可一键排版修复）· 共扫描 {} "
      "处标题、{} 段正文、{} 张表、{} 张图。",
      json_str_at(run.profile, {"shortLabel"}, "中文核心期刊"), score, counts.errors, counts.warnings, counts.fixable,
      run.headings, run.body_paragraphs, run.tables, run.images);
}

}  // namespace

Json audit_document(const Json& doc, const Json& profile, const Json& inspection) {
  AuditRun run{.profile = resolve_format_profile(profile)};
  // Has to happen before the walk, which already measures drift against these two values. The
  // fallbacks apply when the resolved profile has no usable number.
  run.profile_indent = json_number_at(run.profile, {"body", "firstLineIndentChars"}, 2);
  run.profile_spacing = json_number_at(run.profile, {"body", "lineSpacing"}, 1.5);
  const Json* content = doc.is_object() ? doc.find("content") : nullptr;
  // Static, so that the reference below has an array to bind to when the document has no content
  // list.
  static const Json kNoBlocks = Json::array();
  const Json& blocks = content && content->is_array() ? *content : kNoBlocks;
  run.block_count = blocks.items().size();
  for (size_t block = 0; block < run.block_count; ++block) visit_block(run, blocks.items()[block], block);
  // With no blocks an empty value is passed. The conditional yields a temporary, which lives until
  // the call returns, and check_document does not keep it.
  check_document(run, run.block_count > 0 ? blocks.items().front() : Json(), inspection);

  // Taken after the last check has appended its findings; counting earlier would leave some out of
  // the score, the summary and the statistics.
  const IssueCounts counts = count_issues(run.issues);
  const int64_t score = score_of(run, counts);
  Json::Array issues;
  issues.reserve(run.issues.size());
  for (const AuditIssue& issue : run.issues) issues.push_back(audit_issue_json(issue));
  return Json::record({{"ok", true},
                       {"score", score},
                       {"summary", summary_of(run, counts, score)},
                       {"stats", stats_of(run, counts)},
                       {"issues", Json(std::move(issues))},
                       {"error", nullptr}});
}

}  // namespace orvanta::docx
