/*
 * Places a list of text revisions into the paragraphs of a stored Word package and returns the
 * rebuilt package. polish_docx reads the parts it may change, seeds one id counter from the
 * largest id found and hands the parsed body to Polish, which applies the revisions in turn and
 * edits the tree in place. Blocks that Polish reports as changed are then spliced into the stored
 * document text, so the rest of that text is not written anew. Comments, settings, content types
 * and relationships follow only when the applied revisions call for them.
 */
#include "commands/docx/export/polish.h"

#include <fmt/format.h>

#include <map>
#include <set>

#include "base/error.h"
#include "base/text.h"
#include "base/zip.h"
#include "commands/docx/export/block_writer.h"
#include "commands/docx/export/ooxml_names.h"
#include "commands/docx/export/repackage.h"
#include "commands/docx/export/tracked_runs.h"
#include "commands/docx/ooxml/package.h"
#include "commands/docx/ooxml/paragraph_text.h"
#include "commands/docx/ooxml/source_spans.h"

namespace orvanta::docx {
namespace {

// Reasons that only say nothing was changed. A reason equal to one of these after trimming is
// dropped, so its rewrite goes in without a comment.
constexpr std::string_view kNoReason[] = {"未改动", "保持原文", "无需修改", "已保留原句并忽略失败提示"};

// An unset `text` stands for an entry the package lacks; the builders below then start from an
// empty part.
struct Part {
  std::string name;
  std::optional<std::string> text;
};

std::string declaration() { return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"; }

// `root` is a local name: "comments" gives a lone `<w:comments>` element that binds the `w`
// prefix, which the elements appended later rely on.
std::string empty_word_part(std::string_view root) {
  return fmt::format("{}<w:{} xmlns:w=\"{}\"/>", declaration(), root, names::kWordMain);
}

std::string empty_content_types() {
  return fmt::format(
      "{}<Types xmlns=\"{}\">\n  <Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package."
      "relationships+xml\"/>\n  <Default Extension=\"xml\" ContentType=\"application/xml\"/>\n</Types>",
      declaration(), names::kContentTypes);
}

std::string empty_relationships() {
  return fmt::format("{}<Relationships xmlns=\"{}\"/>", declaration(), names::kPackageRelationships);
}

std::optional<std::string> read_part(const ZipReader& archive, const std::string& name, uint64_t& total) {
  return read_docx_part_text(archive, name, total);
}

// Ids that are not unsigned numbers are passed over: "3", "+12" and "abc" give 12, and no usable
// id gives 0.
uint64_t max_id_attribute(const XmlElement& root) {
  uint64_t largest = 0;
  for_each_element(root, [&](const XmlElement& element) {
    const auto id = xml_get_attr(element, "id");
    if (!id) return;
    const std::string_view digits = id->starts_with('+') ? id->substr(1) : *id;
    if (const auto value = parse_number<uint64_t>(digits); value && !digits.empty())
      largest = std::max(largest, *value);
  });
  return largest;
}

// A reason waiting for the comments part. Its id is already written into the paragraph's range
// markers, so the two must stay equal.
struct Comment {
  uint64_t id;
  std::string text;
};

// Matches revisions to paragraphs and rewrites them in the tree. The lookup tables are built once
// and not refreshed; that holds because a rewrite exchanges only a paragraph's own children and
// used_ keeps a paragraph from being rewritten twice. The body and the Revisions object are held
// by reference and must outlive this object. The public fields are its results, to be read after
// the last apply.
class Polish {
 public:
  Polish(XmlElement& body, std::string_view mode, Revisions& revisions)
      : body_(body), tracked_(mode == "track_changes"), revisions_(revisions) {
    // Any mode but "clean" writes deletions and insertions, while only "track_changes" adds
    // comments as well.
    revisions_.clean = mode == "clean";
    locators_ = collect_body_paragraphs(body);
    for (size_t i = 0; i < locators_.size(); ++i) {
      const XmlElement* paragraph = element_at(body, locators_[i].path);
      // An unresolved path still gets an empty key, so keys_[i] and locators_[i] go on naming the
      // same paragraph. Empty paragraphs stay out of index_ and can be reached only by index.
      keys_.push_back(paragraph ? remove_whitespace(paragraph_plain_text(*paragraph)) : "");
      if (!keys_.back().empty()) index_[keys_.back()].push_back(i);
    }
  }

  // Entries that are no objects, have no new text or differ only in outer whitespace are dropped
  // without a skip reason, so the applied and skipped counts may add up to less than the number of
  // revisions.
  void apply(const Json& revision) {
    if (!revision.is_object()) return;
    const std::string original = revision["original"].is_string() ? revision["original"].text() : "";
    const std::string revised = revision["revised"].is_string() ? revision["revised"].text() : "";
    if (trim(revised).empty() || trim(original) == trim(revised)) return;
    std::string reason = revision["reason"].is_string() ? std::string(trim(revision["reason"].text())) : "";
    if (std::ranges::find(kNoReason, reason) != std::end(kNoReason)) reason.clear();
    const auto found = locate(revision, original);
    if (!found) return;
    rewrite(*found, revision, original, revised, reason);
  }

  std::vector<std::string> skipped;
  std::vector<Comment> comments;
  // Positions among the body's element children, the same count polish_docx uses to pick stored
  // spans.
  std::set<size_t> changed_children;
  size_t applied = 0;

 private:
  // The index wins when it is in range and the old text is blank or agrees with that paragraph,
  // whitespace ignored. Otherwise the text decides: the first paragraph with the same key that is
  // not yet rewritten. Two revisions of a repeated sentence thus land on its first and second
  // occurrence, once the first has been applied.
  std::optional<size_t> locate(const Json& revision, const std::string& original) {
    const std::string key = remove_whitespace(original);
    const auto index = revision["pIndex"].is_integer() ? revision["pIndex"].as_int() : std::nullopt;
    const bool counts = index && *index >= 0;
    if (counts && static_cast<size_t>(*index) < locators_.size() &&
        (key.empty() || key == keys_[static_cast<size_t>(*index)])) {
      return static_cast<size_t>(*index);
    }
    if (!key.empty()) {
      if (const auto hits = index_.find(key); hits != index_.end()) {
        for (size_t hit : hits->second) {
          if (!used_.contains(hit)) return hit;
        }
      }
    }
    const std::string preview(first_chars(original, 24));
    skipped.push_back(counts ? fmt::format("段落原文与当前文档不匹配（可能文档已变更），已跳过防误覆盖：{}", preview)
                             : fmt::format("未定位到匹配段落（原句前瞻：{}）", preview));
    return std::nullopt;
  }

  // Fills the message's placeholder with the paragraph's number counted from 1, so index 0 is
  // reported as #1.
  void skip(std::string_view message, size_t index) {
    skipped.push_back(fmt::vformat(message, fmt::make_format_args(index + 1)));
  }

  // Run content that plain text cannot carry, such as symbols and special hyphens. Rebuilding the
  // runs from text would drop it, so rewrite refuses the paragraph.
  static bool holds_unkept_run_content(const XmlElement& paragraph) {
    bool found = false;
    for_each_element(paragraph, [&](const XmlElement& element) {
      const std::string_view local = xml_local_name(element.name);
      found = found || local == "sym" || local == "noBreakHyphen" || local == "softHyphen" || local == "cr" ||
              local == "ruby" || local == "ptab";
    });
    return found;
  }

  // All refusals come before the first change to the tree, so a skipped paragraph keeps its
  // content.
  void rewrite(size_t index, const Json& revision, const std::string& original, const std::string& revised,
               const std::string& reason) {
    // Must come before the test for `ins` and `del`: a paragraph rewritten earlier in this call
    // may hold such marks itself and would be reported as carrying other revisions.
    if (used_.contains(index)) return skip("段落 #{} 存在重复修订，已跳过", index);
    XmlElement* paragraph = const_cast<XmlElement*>(element_at(body_, locators_[index].path));
    if (!paragraph) return skip("段落 #{} XML 结构异常，已跳过", index);
    if (has_protected_inline_content(*paragraph) || holds_unkept_run_content(*paragraph)) {
      return skip("段落 #{} 含原生公式/插图/域代码/分页符/批注，已跳过以防破坏结构", index);
    }
    // Applies only when new marks would be written. In clean mode the paragraph goes on, and its
    // direct `ins` and `del` children are replaced along with the runs.
    if (!revisions_.clean && (has_element_named(*paragraph, "ins") || has_element_named(*paragraph, "del"))) {
      return skip("段落 #{} 已含其他修订，已跳过以免拒绝修订时无法还原", index);
    }
    const std::vector<RunSegment> segments = collect_run_segments(*paragraph);
    // Points into `segments`, which must therefore live until the replacement is built.
    const XmlElement* base = base_properties(segments);
    // With an index and no old text, the old text is what the paragraph says.
    std::string old_text = original;
    if (trim(old_text).empty()) {
      for (const RunSegment& segment : segments) old_text += segment.text;
    }
    const auto tokens = read_diff_tokens(revision["diffTokens"], old_text, revised);
    // Without tokens the replacement is plain runs with no hyperlink element, so the link would
    // vanish with the erased nodes.
    const bool in_link = std::ranges::any_of(segments, [](const RunSegment& s) { return s.hyperlink.has_value(); });
    if (in_link && !tokens) return skip("段落 #{} 含超链接且缺少精确 diffTokens，已跳过以防丢失链接", index);
    // Scanning backwards leaves `first` at the lowest matching position. Nothing before it is
    // erased below, so it remains the right place to insert: for pPr, bookmarkStart, r,
    // bookmarkEnd, r it is 2, and the new runs go between the bookmark's start and end.
    size_t first = paragraph->children.size();
    for (size_t i = paragraph->children.size(); i-- > 0;) {
      const XmlElement* child = paragraph->children[i].element();
      const std::string_view local = child ? xml_local_name(child->name) : "";
      if (local == "r" || local == "ins" || local == "del" || local == "smartTag" || local == "hyperlink") first = i;
    }
    if (first == paragraph->children.size()) return skip("段落 #{} 无可替换文本节点，已跳过", index);
    // Must erase the same names the scan above looks for; other children, such as the paragraph's
    // properties, stay in order.
    std::erase_if(paragraph->children, [](const XmlNode& node) {
      const XmlElement* child = node.element();
      const std::string_view local = child ? xml_local_name(child->name) : "";
      return local == "r" || local == "ins" || local == "del" || local == "smartTag" || local == "hyperlink";
    });
    std::vector<XmlElement> nodes = replacement(segments, base, tokens, old_text, revised);
    if (tracked_ && !reason.empty()) nodes = with_comment(std::move(nodes), reason);
    std::vector<XmlNode> inserted;
    for (XmlElement& node : nodes) inserted.push_back({std::move(node)});
    paragraph->children.insert(paragraph->children.begin() + static_cast<ptrdiff_t>(first),
                               std::make_move_iterator(inserted.begin()), std::make_move_iterator(inserted.end()));
    // Recorded only on success, so a paragraph refused for one revision can still be tried for a
    // later one.
    used_.insert(index);
    changed_children.insert(body_child_of(locators_[index]));
    ++applied;
  }

  /// The element position under the body of the block that holds the paragraph.
  size_t body_child_of(const ParagraphLocator& locator) const {
    // The path counts all nodes, text included, while stored spans are kept per element. In text,
    // paragraph, text, paragraph, node 3 becomes element 1.
    size_t elements = 0;
    for (size_t i = 0; i < locator.path.front(); ++i) elements += body_.children[i].element() ? 1 : 0;
    return elements;
  }

  // Formatting for newly written text. A run outside a hyperlink is preferred, so ordinary text
  // does not take on a link's look; null means no run has properties.
  static const XmlElement* base_properties(const std::vector<RunSegment>& segments) {
    for (const RunSegment& segment : segments) {
      if (!segment.hyperlink && segment.run_properties) return &*segment.run_properties;
    }
    for (const RunSegment& segment : segments) {
      if (segment.run_properties) return &*segment.run_properties;
    }
    return nullptr;
  }

  // Without tokens the whole text is exchanged: one plain run in clean mode, otherwise one
  // deletion of all the old text followed by one insertion of all the new.
  std::vector<XmlElement> replacement(const std::vector<RunSegment>& segments, const XmlElement* base,
                                      const std::optional<std::vector<Json>>& tokens, const std::string& original,
                                      const std::string& revised) {
    if (tokens) return rewrite_runs_with_revisions(segments, base, *tokens, revisions_);
    if (revisions_.clean) return {build_text_run(revised, base, false)};
    XmlElement removed = revision_element("w:del", revisions_);
    removed.children.push_back({build_text_run(original, base, true)});
    XmlElement added = revision_element("w:ins", revisions_);
    added.children.push_back({build_text_run(revised, base, false)});
    std::vector<XmlElement> nodes;
    nodes.push_back(std::move(removed));
    nodes.push_back(std::move(added));
    return nodes;
  }

  // Brackets the nodes with a comment range and adds the run whose reference ties the comment to
  // the text. The id comes from the shared counter: from 40, both markers, the reference and the
  // stored comment all get 41.
  std::vector<XmlElement> with_comment(std::vector<XmlElement> nodes, const std::string& reason) {
    const std::string id = std::to_string(++revisions_.counter);
    comments.push_back({revisions_.counter, reason});
    std::vector<XmlElement> out;
    out.push_back(xml_element_with_attrs("w:commentRangeStart", {{"w:id", id}}));
    for (XmlElement& node : nodes) out.push_back(std::move(node));
    out.push_back(xml_element_with_attrs("w:commentRangeEnd", {{"w:id", id}}));
    XmlElement reference = xml_element_new("w:r");
    reference.children.push_back({xml_element_with_attrs("w:commentReference", {{"w:id", id}})});
    out.push_back(std::move(reference));
    return out;
  }

  XmlElement& body_;
  bool tracked_;
  Revisions& revisions_;
  std::vector<ParagraphLocator> locators_;
  std::vector<std::string> keys_;
  std::map<std::string, std::vector<size_t>> index_;
  std::set<size_t> used_;
};

// Appends after the comments already present, with the ids the paragraphs refer to and the author
// and date of the revision marks.
std::string build_comments_part(const std::optional<std::string>& existing, const std::vector<Comment>& comments,
                                const Revisions& revisions) {
  XmlDocument document = parse_xml_document(existing.value_or(empty_word_part("comments")));
  for (const Comment& comment : comments) {
    XmlElement element = xml_element_with_attrs("w:comment", {{"w:id", std::to_string(comment.id)},
                                                              {"w:author", revisions.author},
                                                              {"w:date", revisions.date},
                                                              {"w:initials", "AI"}});
    XmlElement paragraph = xml_element_new("w:p");
    paragraph.children.push_back({build_text_run(comment.text, nullptr, false)});
    element.children.push_back({std::move(paragraph)});
    document.root.children.push_back({std::move(element)});
  }
  return write_xml_document(document);
}

}  // namespace

std::string enable_track_revisions(const std::optional<std::string>& settings) {
  XmlDocument document = parse_xml_document(settings.value_or(empty_word_part("settings")));
  if (!xml_find_child(document.root, "trackRevisions")) {
    document.root.children.push_back({xml_element_new("w:trackRevisions")});
  }
  return write_xml_document(document);
}

std::string ensure_content_type_override(const std::optional<std::string>& types, std::string_view part,
                                         std::string_view type) {
  XmlDocument document = parse_xml_document(types.value_or(empty_content_types()));
  // Part names are compared without regard to ASCII case. Only the name counts, so an entry
  // already there keeps its own content type.
  const bool present = std::ranges::any_of(document.root.children, [&](const XmlNode& node) {
    const XmlElement* child = node.element();
    return child && has_local_name(*child, "Override") &&
           ascii_lower(xml_get_attr(*child, "PartName").value_or("")) == ascii_lower(part);
  });
  if (!present) {
    document.root.children.push_back(
        {xml_element_with_attrs("Override", {{"PartName", std::string(part)}, {"ContentType", std::string(type)}})});
  }
  return write_xml_document(document);
}

std::string ensure_part_relationship(const std::optional<std::string>& relationships, std::string_view type,
                                     std::string_view target) {
  XmlDocument document = parse_xml_document(relationships.value_or(empty_relationships()));
  uint64_t largest = 0;
  for (const XmlNode& node : document.root.children) {
    const XmlElement* child = node.element();
    if (!child || !has_local_name(*child, "Relationship")) continue;
    std::string_view stored = xml_get_attr(*child, "Target").value_or("");
    while (stored.starts_with('/')) stored.remove_prefix(1);
    if (xml_get_attr(*child, "Type") == type && ascii_lower(stored) == ascii_lower(target)) {
      return write_xml_document(document);
    }
    const std::string_view id = xml_get_attr(*child, "Id").value_or("");
    // Only ids made of "rId" and a number affect the numbering: rId2, rId9 and a7 lead to rId10,
    // and with none the new id is rId1.
    if (!id.starts_with("rId")) continue;
    const std::string_view digits = id.substr(3).starts_with('+') ? id.substr(4) : id.substr(3);
    if (const auto value = parse_number<uint64_t>(digits); value && !digits.empty())
      largest = std::max(largest, *value);
  }
  document.root.children.push_back({xml_element_with_attrs(
      "Relationship",
      {{"Id", fmt::format("rId{}", largest + 1)}, {"Type", std::string(type)}, {"Target", std::string(target)}})});
  return write_xml_document(document);
}

PolishResult polish_docx(std::string_view package, const Json::Array& revisions, std::string_view mode,
                         std::string_view author) {
  const ZipReader archive = open_docx_archive(package, "打开原始 .docx 失败: ");
  validate_docx_archive(archive);
  uint64_t total = 0;
  const auto document_text = read_part(archive, "word/document.xml", total);
  if (!document_text) fail("DOCX 缺少 word/document.xml");
  Part comments{"word/comments.xml", read_part(archive, "word/comments.xml", total)};
  Part settings{"word/settings.xml", read_part(archive, "word/settings.xml", total)};
  Part types{"[Content_Types].xml", read_part(archive, "[Content_Types].xml", total)};
  Part relationships{"word/_rels/document.xml.rels", read_part(archive, "word/_rels/document.xml.rels", total)};

  XmlDocument document = parse_xml_document(*document_text);
  uint64_t counter = max_id_attribute(document.root);
  // New ids must not repeat one from either part: with 12 as the largest in the document and 30 in
  // the comments, counting goes on from 30. A comments part that cannot be parsed adds nothing
  // here.
  if (comments.text) {
    if (auto parsed = if_possible([&] { return parse_xml_document(*comments.text); })) {
      counter = std::max(counter, max_id_attribute(parsed->root));
    }
  }
  XmlElement* body = xml_find_child(document.root, "body");
  if (!body) fail("DOCX 缺少 w:body");
  // One author and one timestamp serve the whole call. Polish keeps a reference to `marks` and
  // advances its counter.
  Revisions marks{.author = std::string(author), .date = make_export_context(Json()).timestamp, .counter = counter};
  Polish polish(*body, mode, marks);
  for (const Json& revision : revisions) polish.apply(revision);

  std::vector<PackagePart> parts;
  // With nothing applied `parts` stays empty, and repackage has no entry to replace.
  if (polish.applied > 0) {
    // Only the blocks that hold a rewritten paragraph are written anew; the rest keep their stored bytes.
    const DocumentSpans spans = find_document_spans(*document_text);
    std::string text;
    // `position` is the first stored byte not yet copied. If a changed block spans bytes 300 up to
    // 400, bytes 0 to 299 are copied, the block is written from the tree and copying resumes at
    // 400. Skipping text nodes keeps `child` in step with the spans.
    size_t position = 0, child = 0;
    for (const XmlNode& node : body->children) {
      const XmlElement* element = node.element();
      if (!element) continue;
      if (polish.changed_children.contains(child)) {
        const ByteSpan& span = spans.body_children[child];
        text.append(*document_text, position, span.begin - position);
        write_xml_element(*element, text);
        position = span.end;
      }
      ++child;
    }
    text.append(*document_text, position);
    parts.push_back({"word/document.xml", std::move(text)});
  }
  const bool tracked = mode == "track_changes" && polish.applied > 0;
  std::optional<std::string> new_types, new_relationships;
  if (!polish.comments.empty()) {
    parts.push_back({comments.name, build_comments_part(comments.text, polish.comments, marks)});
    new_types = ensure_content_type_override(types.text, "/word/comments.xml",
                                             std::string(names::kWordContentType) + "comments+xml");
    new_relationships = ensure_part_relationship(relationships.text, std::string(names::kRelationshipType) + "comments",
                                                 "comments.xml");
  }
  if (tracked) {
    parts.push_back({settings.name, enable_track_revisions(settings.text)});
    // A settings part that was already stored gets no new registration; only a newly created one
    // does.
    if (!settings.text) {
      // Builds on the types the comments step produced, if it ran; starting again from the stored
      // text would lose the comments entry.
      new_types = ensure_content_type_override(new_types ? new_types : types.text, "/word/settings.xml",
                                               std::string(names::kWordContentType) + "settings+xml");
      new_relationships = ensure_part_relationship(new_relationships ? new_relationships : relationships.text,
                                                   std::string(names::kRelationshipType) + "settings", "settings.xml");
    }
  }
  if (new_types) parts.push_back({types.name, std::move(*new_types)});
  if (new_relationships) parts.push_back({relationships.name, std::move(*new_relationships)});
  // Members are initialised in the order written, so the count is read before the reasons are
  // moved out.
  return {.package = repackage(archive, std::move(parts), "生成润色后 .docx 压缩包失败: "),
          .applied_count = polish.applied,
          .skipped_count = polish.skipped.size(),
          .skipped_reasons = std::move(polish.skipped)};
}

}  // namespace orvanta::docx
