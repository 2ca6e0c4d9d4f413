/*
 * Counts the Word features in a package and reports those that count as lost on import.
 * inspect_package validates the archive, notes which side parts exist, parses the main document
 * and walks it for counts, then raises some of them by what the side parts hold. One reader serves
 * all parts, so their sizes add up in a single total. A missing or unparsable main document ends
 * the inspection, while a side part that does not parse adds nothing. The parsed main document is
 * returned with the report, so a caller can go on with it without parsing again.
 */
#include "commands/docx/inspection.h"

#include "base/error.h"
#include "base/text.h"
#include "commands/docx/ooxml/package.h"
#include "commands/docx/ooxml/xml_tree.h"

namespace orvanta::docx {
namespace {

/// Which parts beside the main document the package lists.
struct SideParts {
  bool footnotes = false;
  bool endnotes = false;
  bool comments = false;
  std::vector<std::string> headers_footers;
};

bool is_header_or_footer(std::string_view name) {
  const std::string lower = ascii_lower(name);
  return lower.size() > 10 && (lower.starts_with("word/header") || lower.starts_with("word/footer")) &&
         lower.ends_with(".xml");
}

SideParts find_side_parts(const ZipReader& archive) {
  SideParts parts;
  for (size_t index = 0; index < archive.size(); ++index) {
    const auto entry = if_possible([&] { return archive.entry(index); });
    if (!entry) continue;
    if (is_header_or_footer(entry->name)) {
      // Keeps the name as the archive spells it, since the part is later read by this name; only
      // the comparison ignores case.
      parts.headers_footers.push_back(entry->name);
      continue;
    }
    const std::string lower = ascii_lower(entry->name);
    parts.footnotes |= lower == "word/footnotes.xml";
    parts.endnotes |= lower == "word/endnotes.xml";
    parts.comments |= lower == "word/comments.xml";
  }
  return parts;
}

// Counts elements, not features as a reader sees them. A complex field with begin, separate and
// end marks and one instruction adds 4 to `fields`, and a merge over three rows adds 3 to
// `merged_cells`. A drawing with a picture counts under both `drawings` and `images`.
void count_ooxml_features(const XmlElement& root, OoxmlFeatureCounts& counts) {
  for_each_element(root, [&](const XmlElement& element) {
    const std::string_view name = xml_local_name(element.name);
    if (name == "p") ++counts.paragraphs;
    if (name == "tbl") ++counts.tables;
    if (name == "ins" || name == "del") ++counts.track_changes;
    if (name == "pict" || name == "object" || name == "AlternateContent") ++counts.drawings;
    if (name == "drawing") {
      ++counts.drawings;
      if (has_element_named(element, "blip")) ++counts.images;
    }
    if (name == "oMath" || name == "oMathPara") ++counts.omath;
    if (name == "fldChar" || name == "fldSimple" || name == "instrText") ++counts.fields;
    if (name == "headerReference" || name == "footerReference") ++counts.headers_footers;
    if (name == "footnoteReference" || name == "endnoteReference") ++counts.footnotes_endnotes;
    if (name == "commentReference" || name == "commentRangeStart") ++counts.comments;
    if (name == "vMerge" || name == "gridSpan") ++counts.merged_cells;
  });
}

// Unlike `drawings` above, this leaves out drawings that hold a picture, because the import keeps
// pictures. Nested elements still count one by one: an `AlternateContent` around a pictureless
// drawing and a `pict` gives 3.
uint64_t count_nonimage_graphics(const XmlElement& root) {
  uint64_t count = 0;
  for_each_element(root, [&](const XmlElement& element) {
    const std::string_view name = xml_local_name(element.name);
    if (name == "pict" || name == "object" || name == "AlternateContent") ++count;
    if (name == "drawing" && !has_element_named(element, "blip")) ++count;
  });
  return count;
}

/// Reads the parts of one inspection under one running total.
class PartReader {
 public:
  // Use one reader for a whole inspection; a second one would start its total again from 0.
  explicit PartReader(const ZipReader& archive) : archive_(archive) {}

  std::optional<std::string> text(const std::string& name) { return read_docx_part_text(archive_, name, total_); }

  /// The parsed part, nothing when it is absent or does not parse; read errors still end the inspection.
  std::optional<XmlDocument> tree(const std::string& name) {
    const auto content = text(name);
    if (!content) return std::nullopt;
    return if_possible([&] { return parse_xml_document(*content); });
  }

 private:
  const ZipReader& archive_;
  uint64_t total_ = 0;
};

// A field counts even without text, so a footer holding nothing but a page number field is not
// taken for empty.
bool has_content(const XmlElement& part) {
  return !is_blank(xml_inner_text(part)) || has_element_named(part, "fldSimple") || has_element_named(part, "fldChar");
}

// Counts parts, not references to them. A part that is absent, damaged or blank is passed over.
uint64_t headers_and_footers_with_content(PartReader& reader, const std::vector<std::string>& names) {
  uint64_t count = 0;
  for (const std::string& name : names) {
    const auto part = reader.tree(name);
    if (part && has_content(part->root)) ++count;
  }
  return count;
}

uint64_t count_children(const XmlElement& root, std::string_view local, bool real_notes_only) {
  uint64_t count = 0;
  for (const XmlNode& child : root.children) {
    const XmlElement* element = child.element();
    if (!element || !has_local_name(*element, local)) continue;
    const auto type = xml_get_attr(*element, "type");
    // Separator entries describe the rule drawn above the notes and are not notes themselves. An
    // entry without a type is an ordinary note and is counted.
    if (real_notes_only && type && (*type == "separator" || *type == "continuationSeparator")) continue;
    ++count;
  }
  return count;
}

uint64_t count_in_part(PartReader& reader, bool present, const std::string& name, std::string_view entry, bool notes) {
  // Skips the read altogether when the archive listing did not show the part.
  if (!present) return 0;
  const auto part = reader.tree(name);
  return part ? count_children(part->root, entry, notes) : 0;
}

// Lists only features with a count above 0, in the order of the table: two equations give "原生 Word
// 公式 (2 处)". Tracked changes and pictures have no entry, so they never appear among the losses.
std::vector<std::string> lost_features(const OoxmlInspection& report) {
  const std::pair<const char*, uint64_t> entries[] = {
      {"原生 Word 公式 ({} 处)", report.omath_count},        {"域代码 / 引文域 ({} 处)", report.field_count},
      {"页眉 / 页脚 ({} 处)", report.header_footer_count},   {"脚注 / 尾注 ({} 处)", report.footnote_endnote_count},
      {"合并单元格 ({} 处)", report.merged_cell_count},      {"审阅批注 ({} 条)", report.comment_count},
      {"矢量图形 / 嵌入对象 ({} 处)", report.drawing_count},
  };
  std::vector<std::string> lost;
  for (const auto& [entry, count] : entries) {
    // The pattern comes from a table at run time, so fmt cannot check it during compilation and
    // needs the runtime wrapper. Each entry must hold exactly one placeholder.
    if (count > 0) lost.push_back(fmt::format(fmt::runtime(entry), count));
  }
  return lost;
}

// The two separate arguments replace raw counts that mean something else. With three drawings, two
// of them pictures, `counts.drawings` stays 3 while `drawing_count` is 1.
OoxmlInspection build_report(const OoxmlFeatureCounts& counts, uint64_t header_footer_count, uint64_t drawing_count) {
  OoxmlInspection report{
      .omath_count = counts.omath,
      .field_count = counts.fields,
      .header_footer_count = header_footer_count,
      .footnote_endnote_count = counts.footnotes_endnotes,
      .merged_cell_count = counts.merged_cells,
      .track_change_count = counts.track_changes,
      .comment_count = counts.comments,
      .drawing_count = drawing_count,
      .image_count = counts.images,
      .counts = counts,
  };
  report.has_omath = report.omath_count > 0;
  report.has_fields = report.field_count > 0;
  report.has_headers_footers = report.header_footer_count > 0;
  report.has_footnotes_endnotes = report.footnote_endnote_count > 0;
  report.has_merged_cells = report.merged_cell_count > 0;
  report.has_track_changes_or_comments = report.track_change_count > 0 || report.comment_count > 0;
  report.has_drawings_or_objects = report.drawing_count > 0;
  report.has_images = report.image_count > 0;
  report.reasons = lost_features(report);
  report.lost_features = report.reasons;
  // Both flags follow from the list of losses alone. A document with only tracked changes or
  // pictures sets its own `has_` flags but is neither complex nor protected.
  report.is_complex_ooxml = report.is_protected = !report.reasons.empty();
  return report;
}

}  // namespace

OoxmlInspection inspect_ooxml(std::string_view bytes) {
  // Only the report is kept here; the parsed document is dropped with the temporary result.
  return inspect_package(open_docx_archive(bytes, "无效的 .docx 压缩包: ")).report;
}

InspectedPackage inspect_package(const ZipReader& archive) {
  // Comes before any part is read, so an archive that fails validation is never unpacked further.
  validate_docx_archive(archive);
  const SideParts side = find_side_parts(archive);
  PartReader reader(archive);
  auto main_text = reader.text("word/document.xml");
  if (!main_text) fail("DOCX 缺少 word/document.xml");
  // The exchange empties `main_text`, so the source text is released once parsing ends and is not
  // held beside the tree while the side parts are read.
  XmlDocument main = parse_xml_document(*std::exchange(main_text, std::nullopt));
  OoxmlFeatureCounts counts;
  count_ooxml_features(main.root, counts);
  const uint64_t drawing_count = count_nonimage_graphics(main.root);
  // The larger number is taken, not the sum, since a header shows up both as a reference and as a
  // part: two references to two filled parts give 2, not 4.
  const uint64_t header_footer_count =
      std::max(counts.headers_footers, headers_and_footers_with_content(reader, side.headers_footers));
  // Written back into `counts` before build_report copies it, so the raw counts and the report
  // agree. Three footnotes, two endnotes and five references give 5.
  counts.footnotes_endnotes = std::max({counts.footnotes_endnotes,
                                        count_in_part(reader, side.footnotes, "word/footnotes.xml", "footnote", true),
                                        count_in_part(reader, side.endnotes, "word/endnotes.xml", "endnote", true)});
  counts.comments =
      std::max(counts.comments, count_in_part(reader, side.comments, "word/comments.xml", "comment", false));
  return {build_report(counts, header_footer_count, drawing_count), std::move(main)};
}

}  // namespace orvanta::docx
