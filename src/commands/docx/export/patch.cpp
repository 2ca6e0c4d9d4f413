/*
 * Saves an edited document back into the Word package it came from, rewriting as little as
 * possible. The original is imported again and its blocks are aligned with the editor's by key;
 * equal blocks are left alone, changed ones are patched or written fresh, and the results are
 * spliced into the original XML text by byte position. Writing blocks also collects relationships,
 * pictures and revision numbers in a shared ExportState. Its counters must therefore be seeded
 * from the original before the body is patched, and the surrounding parts amended only afterwards.
 */
#include <fmt/format.h>

#include "commands/docx/export/patch.h"

#include "base/concurrently.h"
#include "base/error.h"
#include "base/text.h"
#include "base/zip.h"
#include "commands/docx/export/block_keys.h"
#include "commands/docx/export/block_patch.h"
#include "commands/docx/export/block_writer.h"
#include "commands/docx/export/ooxml_names.h"
#include "commands/docx/export/polish.h"
#include "commands/docx/export/repackage.h"
#include "commands/docx/import/import.h"
#include "commands/docx/ooxml/package.h"
#include "commands/docx/ooxml/source_spans.h"

namespace orvanta::docx {
namespace {

constexpr std::string_view kDocumentPart = "word/document.xml";
constexpr std::string_view kRelationshipsPart = "word/_rels/document.xml.rels";

/// The prefixes that written blocks use, with their namespaces.
constexpr std::pair<std::string_view, std::string_view> kPrefixes[] = {
    {"xmlns:w", names::kWordMain},
    {"xmlns:m", names::kMath},
    {"xmlns:r", names::kDocumentRelationships},
};

/// One original body block and what the import made of it.
struct OriginalBlock {
  size_t child;  // among the body's child elements
  // Points into the parsed document, which must outlive the patch.
  const XmlElement* element;
  // Points into the flattened import result, which must likewise stay alive and unmoved.
  const Json* imported;
  // What alignment compares; two blocks with equal keys may still differ in content.
  std::string key;
};

/// What the save does at each body child: its own bytes unless replaced or dropped, then what follows it.
struct BodyEdits {
  // An empty optional means the child was not replaced; a string, even an empty one, stands in for
  // the child's bytes.
  std::vector<std::optional<std::string>> replaced;
  std::vector<bool> dropped;
  /// Written after child i; the last slot stands before the first child.
  std::vector<std::string> after;
  // While this stays false the document part is not rewritten at all.
  bool changed = false;
};

std::string serialise(const std::vector<XmlElement>& elements) {
  std::string out;
  for (const XmlElement& element : elements) write_xml_element(element, out);
  return out;
}

// Scans plain text, not parsed XML. With the prefix `Id="rId`, a text holding `Id="rId7"` and
// `Id="rId12"` gives 12. Occurrences without digits after the prefix are passed over, and no
// usable number gives 0.
uint64_t max_number_after(std::string_view prefix, std::string_view text) {
  uint64_t largest = 0;
  for (size_t at = text.find(prefix); at != text.npos; at = text.find(prefix, at + 1)) {
    size_t end = at + prefix.size();
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    if (const auto value = parse_number<uint64_t>(text.substr(at + prefix.size(), end - at - prefix.size()))) {
      largest = std::max(largest, *value);
    }
  }
  return largest;
}

uint64_t max_media_number(const ZipReader& archive) {
  uint64_t largest = 0;
  for (size_t i = 0; i < archive.size(); ++i) {
    // An entry that cannot be read is skipped here instead of failing the save.
    const auto entry = if_possible([&] { return archive.entry(i); });
    if (entry && entry->name.starts_with("word/media/image"))
      largest = std::max(largest, max_number_after("image", entry->name));
  }
  return largest;
}

// Takes the `w:id` of any element, not just of tracked changes. Bookmarks and the like can push
// the result higher than needed, which merely leaves a gap in the numbering. Ids that are not
// plain unsigned numbers are ignored.
uint64_t max_revision_id(const XmlElement& body) {
  uint64_t largest = 0;
  for_each_element(body, [&](const XmlElement& element) {
    if (const auto id = xml_get_attr(element, "w:id")) {
      if (const auto value = parse_number<uint64_t>(*id)) largest = std::max(largest, *value);
    }
  });
  return largest;
}

/// The editor's blocks, flattened, and their keys.
struct EditedBlocks {
  std::vector<Json> blocks;
  std::vector<std::string> keys;
};

// Keys are computed after flattening, so they line up one to one with the blocks. The original's
// blocks go through the same two steps, which is what makes the two key lists comparable.
EditedBlocks edited_blocks(Json doc) {
  EditedBlocks edited{flatten_editor_blocks(std::move(doc)), {}};
  edited.keys = editor_block_keys(edited.blocks);
  return edited;
}

// Works out the edits for the body without touching the XML text. It keeps references to the
// context and state, which must outlive it, and is good for one run, because the run moves the
// collected edits out.
class BodyPatch {
 public:
  BodyPatch(std::vector<OriginalBlock> originals, EditedBlocks edited, size_t children, const ExportContext& context,
            ExportState& state)
      : originals_(std::move(originals)),
        edited_(std::move(edited.blocks)),
        edited_keys_(std::move(edited.keys)),
        context_(context),
        state_(state) {
    edits_.replaced.resize(children);
    edits_.dropped.resize(children);
    // One slot more than there are children: the extra last one holds content that goes before the
    // first child.
    edits_.after.resize(children + 1);
  }

  // Walks the matched pairs, with `r` and `k` marking the first original and edited block not yet
  // handled, so the pairs must ascend on both sides. For originals A B C and edited A X C, the
  // pairs are (0,0) and (2,2): A is matched, the gap hands B and X to each other, then C is
  // matched.
  BodyEdits run() {
    std::vector<std::string> original_keys;
    for (const OriginalBlock& block : originals_) original_keys.push_back(block.key);
    size_t r = 0, k = 0;
    for (const auto& [i, j] : align_blocks(original_keys, edited_keys_)) {
      gap(r, i, k, j);
      matched(originals_[i], edited_[j]);
      r = i + 1;
      k = j + 1;
    }
    // Handles what follows the last match, or everything when nothing matched.
    gap(r, originals_.size(), k, edited_.size());
    return std::move(edits_);
  }

 private:
  std::optional<XmlElement> patch(const OriginalBlock& original, const Json& edited) {
    if (has_local_name(*original.element, "tbl")) {
      return patch_table(*original.element, *original.imported, edited, context_, state_);
    }
    return patch_paragraph(*original.element, *original.imported, edited, context_, state_);
  }

  void matched(const OriginalBlock& original, const Json& edited) {
    // Equal content records no edit, so the block keeps its original bytes, including formatting
    // that the editor does not model.
    if (*original.imported == edited) return;
    if (auto patched = patch(original, edited)) replace(original.child, serialise({*patched}));
  }

  void replace(size_t child, std::string text) {
    edits_.replaced[child] = std::move(text);
    edits_.changed = true;
  }

  /// Originals and editor blocks between two matches: paired in order, the rest written fresh or dropped.
  void gap(size_t original_begin, size_t original_end, size_t edited_begin, size_t edited_end) {
    // Tracks the child that new content should follow, starting from the block just before the
    // gap.
    size_t k = edited_begin;
    std::optional<size_t> last_child =
        original_begin > 0 ? std::optional(originals_[original_begin - 1].child) : std::nullopt;
    for (size_t i = original_begin; i < original_end; ++i) {
      const OriginalBlock& original = originals_[i];
      last_child = original.child;
      // The editor has no blocks left for this gap, so the remaining originals were deleted.
      if (k == edited_end) {
        edits_.dropped[original.child] = true;
        edits_.changed = true;
        continue;
      }
      const Json& edited = edited_[k++];
      auto patched = patch(original, edited);
      // When the original cannot be patched into the new block, the block is written fresh in the
      // original's place.
      replace(original.child, patched ? serialise({*patched}) : serialise(write_body_block(edited, context_, state_)));
    }
    // Editor blocks beyond the number of originals. With one original and three edited blocks, the
    // first takes over the original and the other two are written after it.
    std::string fresh;
    for (; k < edited_end; ++k) fresh += serialise(write_body_block(edited_[k], context_, state_));
    if (fresh.empty()) return;
    // With no original block before the gap, the text goes to the extra last slot and so comes out
    // ahead of the first body child.
    edits_.after[last_child ? *last_child : edits_.after.size() - 1] += fresh;
    edits_.changed = true;
  }

  std::vector<OriginalBlock> originals_;
  std::vector<Json> edited_;
  std::vector<std::string> edited_keys_;
  const ExportContext& context_;
  ExportState& state_;
  BodyEdits edits_;
};

/// Whether the written XML names `prefix` on an element or an attribute.
bool uses_prefix(std::string_view written, std::string_view prefix) {
  // Reduces `xmlns:w` to `w`, then looks for `<w:` or ` w:`. This is a text search, so ordinary
  // prose may match too; the cost is an unneeded declaration.
  const std::string_view bare = prefix.substr(prefix.find(':') + 1);
  return contains(written, fmt::format("<{}:", bare)) || contains(written, fmt::format(" {}:", bare));
}

/// The root's start tag keeps its bytes; a prefix that the written blocks use and the root lacks is declared on it.
void declare_needed_prefixes(const XmlElement& root, const BodyEdits& edits, std::string& out) {
  const auto written_uses = [&](std::string_view prefix) {
    return std::ranges::any_of(edits.replaced,
                               [&](const auto& block) { return block && uses_prefix(*block, prefix); }) ||
           std::ranges::any_of(edits.after, [&](const std::string& block) { return uses_prefix(block, prefix); });
  };
  for (const auto& [name, uri] : kPrefixes) {
    const bool declared = std::ranges::any_of(root.attributes, [&](const XmlAttribute& a) { return a.name == name; });
    if (!declared && written_uses(name)) out += fmt::format(" {}=\"{}\"", name, uri);
  }
}

// Copies the original text from front to back, with `position` marking how far it has been
// consumed. Whatever lies outside replaced or dropped children, such as whitespace between blocks,
// is carried over byte for byte.
std::string spliced_document(std::string_view text, const XmlElement& root, const BodyEdits& edits) {
  const DocumentSpans spans = find_document_spans(text);
  // The edits are indexed by child, counted in the parsed tree, while the spans come from a
  // separate scan of the text. If the two counts differ, the edits would land on the wrong blocks,
  // so the save stops.
  if (spans.body_children.size() != edits.dropped.size()) fail("原 DOCX 的正文结构无法定位");
  std::string out;
  out.reserve(text.size() + 4096);
  out.append(text.substr(0, spans.root_attributes_end));
  declare_needed_prefixes(root, edits, out);
  size_t position = spans.root_attributes_end;
  const auto copy_to = [&](size_t end) {
    out.append(text.substr(position, end - position));
    position = end;
  };
  const size_t children = spans.body_children.size();
  // Must come before `front()` below, which is undefined on an empty list.
  if (children == 0) {
    fail("原 DOCX 的正文为空");
  }
  copy_to(spans.body_children.front().begin);
  out += edits.after.back();
  for (size_t i = 0; i < children; ++i) {
    const ByteSpan& span = spans.body_children[i];
    copy_to(span.begin);
    if (edits.replaced[i]) {
      out += *edits.replaced[i];
    } else if (!edits.dropped[i]) {
      out.append(text.substr(span.begin, span.end - span.begin));
    }
    // Moves past the child even if it was replaced or dropped; otherwise the next copy would bring
    // its old bytes back.
    position = span.end;
    out += edits.after[i];
  }
  // Brings over the rest of the text, including the closing tags of the body and the root.
  copy_to(text.size());
  return out;
}

std::string amended_relationships(const std::optional<std::string>& text, const ExportState& state) {
  XmlDocument document;
  if (text) {
    if (auto parsed = if_possible([&] { return parse_xml_document(*text); })) document = std::move(*parsed);
  }
  // An empty root name means the part was absent or did not parse, so a new list is started.
  if (document.root.name.empty()) {
    document.root = xml_element_with_attrs("Relationships", {{"xmlns", std::string(names::kPackageRelationships)}});
  }
  for (const ExportRelationship& relationship : state.relationships) {
    std::vector<XmlAttribute> attributes = {
        {"Id", relationship.id}, {"Type", relationship.type}, {"Target", relationship.target}};
    // Marks a target outside the package; without the mode it would be resolved as a part inside
    // it.
    if (relationship.external) attributes.push_back({"TargetMode", "External"});
    document.root.children.push_back({xml_element_with_attrs("Relationship", std::move(attributes))});
  }
  return write_xml_document(document);
}

/// The content types with a `Default` for each new picture's extension that the package does not know yet; the
/// same text when there is none.
std::string with_media_types(std::string types, const ExportState& state) {
  auto parsed = if_possible([&] { return parse_xml_document(types); });
  if (!parsed) return types;
  bool added = false;
  for (const auto& [extension, type] : state.media_types) {
    // Only the package's side is lowercased, so "PNG" there matches "png", provided the extensions
    // in the state are already lowercase. Overrides for single parts do not count, as they say
    // nothing about a new file.
    const bool known = std::ranges::any_of(parsed->root.children, [&](const XmlNode& child) {
      const XmlElement* element = child.element();
      return element && has_local_name(*element, "Default") &&
             ascii_lower(xml_get_attr(*element, "Extension").value_or("")) == extension;
    });
    if (known) continue;
    parsed->root.children.push_back(
        {xml_element_with_attrs("Default", {{"Extension", extension}, {"ContentType", type}})});
    added = true;
  }
  return added ? write_xml_document(*parsed) : types;
}

/// The parts around the document that the new content needs: relationships for links and pictures, content types
/// for new kinds of picture, and revision tracking switched on when the save wrote tracked changes.
void amend_package_parts(const ZipReader& archive, ExportState& state, bool wrote_revisions,
                         std::vector<PackagePart>& parts) {
  uint64_t total = 0;
  const auto relationships = read_docx_part_text(archive, std::string(kRelationshipsPart), total);
  const auto settings = read_docx_part_text(archive, "word/settings.xml", total);
  std::optional<std::string> types = read_docx_part_text(archive, "[Content_Types].xml", total);
  const bool types_parse = types && if_possible([&] { return parse_xml_document(*types); }).has_value();
  // Kept for comparison at the end, so that the part is written only if its text changed.
  const std::optional<std::string> original_types = types;
  std::optional<std::string> new_relationships;
  if (!state.relationships.empty()) new_relationships = amended_relationships(relationships, state);
  if (types_parse && !state.media.empty()) types = with_media_types(*types, state);
  if (wrote_revisions) {
    parts.push_back({"word/settings.xml", enable_track_revisions(settings)});
    // A settings part that did not exist before also needs a relationship from the document and a
    // content type, or the package would not refer to it properly.
    if (!settings) {
      // Builds on the list already extended for links and pictures, if there is one; starting from
      // the original again would lose those entries.
      new_relationships = ensure_part_relationship(new_relationships ? new_relationships : relationships,
                                                   std::string(names::kRelationshipType) + "settings", "settings.xml");
      if (types_parse) {
        types = ensure_content_type_override(types, "/word/settings.xml",
                                             std::string(names::kWordContentType) + "settings+xml");
      }
    }
  }
  if (new_relationships) parts.push_back({std::string(kRelationshipsPart), std::move(*new_relationships)});
  if (types != original_types) parts.push_back({"[Content_Types].xml", std::move(*types)});
  // Moves the picture bytes out of the state, so its media must not be used after this.
  for (MediaFile& media : state.media) parts.push_back({media.path, std::move(media.bytes)});
}

// Pairs body elements with the blocks imported from them. The results point into both arguments,
// which must outlive them.
std::vector<OriginalBlock> original_blocks(const XmlElement& body, const ImportedBlocks& imported) {
  std::vector<const XmlElement*> elements;
  // Text nodes are left out, so positions count elements only, as the import's origins and the
  // byte spans do.
  for (const XmlNode& child : body.children) {
    if (const XmlElement* element = child.element()) elements.push_back(element);
  }
  std::vector<OriginalBlock> blocks;
  const Json::Array& imported_blocks = imported.doc["content"].items();
  std::vector<std::string> keys = editor_block_keys(imported_blocks);
  for (size_t b = 0; b < imported.origins.size() && b < imported_blocks.size(); ++b) {
    const size_t child = imported.origins[b];
    // When one child gave several consecutive blocks, the first stands for it: origins 0, 1, 1, 2
    // yield entries for blocks 0, 1 and 3. A child thus has one entry and is edited at most once.
    if (!blocks.empty() && blocks.back().child == child) continue;
    blocks.push_back({child, elements[child], &imported_blocks[b], std::move(keys[b])});
  }
  return blocks;
}

}  // namespace

// The task moves `doc` away on its own, so nothing below may read it; the blocks come back through
// `edited.get()`. A missing document part or body ends the save with an error.
std::string patch_docx(Json doc, const Json& profile, std::string_view original) {
  // The editor's side needs nothing of the original, so it is made while the original is read.
  auto edited = start_concurrently([&doc] { return edited_blocks(std::move(doc)); });
  const ZipReader archive = open_docx_archive(original, "打开原始 .docx 失败: ");
  validate_docx_archive(archive);
  uint64_t total = 0;
  const auto text = read_docx_part_text(archive, std::string(kDocumentPart), total);
  if (!text) fail("原 DOCX 缺少 word/document.xml");
  const XmlDocument document = parse_xml_document(*text);
  const XmlElement* body = xml_find_child(document.root, "body");
  if (!body) fail("原 DOCX 缺少 w:body");
  const auto relationships = read_docx_part_text(archive, std::string(kRelationshipsPart), total);

  // The import's own blocks, flattened as the editor's are, so that an untouched block compares equal to itself.
  ImportedBlocks imported = import_body_blocks(archive, document.root);
  // Wraps the flat list in an object again, because original_blocks reads the blocks from
  // `content`.
  std::vector<Json::Member> flat;
  flat.emplace_back("content", flatten_editor_blocks(std::move(imported.doc)));
  imported.doc = Json::object(std::move(flat));

  const ExportContext context = make_export_context(profile);
  ExportState state;
  // Starts from the highest relationship number in use, but at least 10: a highest `rId14` gives
  // 14, while `rId3` or no relationships part gives 10.
  state.relationship_counter = std::max<uint64_t>(10, relationships ? max_number_after("Id=\"rId", *relationships) : 0);
  state.revision_counter = max_revision_id(*body);
  // Comment ids are taken into account as well, so numbers handed out later start above them; a
  // comments part that does not parse is passed over.
  if (const auto comments = read_docx_part_text(archive, "word/comments.xml", total)) {
    if (const auto parsed = if_possible([&] { return parse_xml_document(*comments); })) {
      state.revision_counter = std::max(state.revision_counter, max_revision_id(parsed->root));
    }
  }
  // Remembered so that a higher counter after the patch shows that tracked changes were written.
  const uint64_t first_revision = state.revision_counter;
  state.image_counter = max_media_number(archive);
  // Counts elements only, to agree with the indexes in original_blocks and with the spans checked
  // when splicing.
  size_t children = 0;
  for (const XmlNode& child : body->children) children += child.element() ? 1 : 0;
  BodyPatch patch(original_blocks(*body, imported), edited.get(), children, context, state);
  const BodyEdits edits = patch.run();

  std::vector<PackagePart> parts;
  if (edits.changed) parts.push_back({std::string(kDocumentPart), spliced_document(*text, document.root, edits)});
  // Has to follow the patch run, which fills the state with the relationships, pictures and
  // revision numbers used here.
  amend_package_parts(archive, state, state.revision_counter > first_revision, parts);
  return repackage(archive, std::move(parts), "封装原位补丁 DOCX 压缩包失败: ");
}

}  // namespace orvanta::docx
