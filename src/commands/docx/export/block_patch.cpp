/*
 * Carries an edit from the editor's JSON into the stored XML of a paragraph or table while keeping
 * as much of the old markup as it can. A paragraph is first tried as a text diff laid over its old
 * runs; if formatting or special nodes changed, its inline content is written anew from the
 * editor. A table is patched cell by cell through the same paragraph patch. The two public patch
 * functions leave the original element alone and return a changed copy, or nothing when the edit
 * cannot be carried over. The export context and state are handed through to the writers that
 * create new content.
 */
#include <fmt/format.h>

#include "commands/docx/export/block_patch.h"

#include <algorithm>
#include <map>

#include "base/text.h"
#include "commands/docx/export/block_writer.h"
#include "commands/docx/export/text_diff.h"
#include "commands/docx/export/tracked_runs.h"
#include "commands/docx/ooxml/paragraph_text.h"

namespace orvanta::docx {
namespace {

// `marked_text` records a mark by its first letter, so the names in this list must begin with
// different letters.
constexpr std::string_view kFormatMarks[] = {"bold", "italic", "underline", "strike", "code"};

// These are the children that a rebuild removes and writes again. Others, such as bookmarks and
// `pPr`, stay in the paragraph.
bool is_content_child(std::string_view local) {
  return local == "r" || local == "ins" || local == "del" || local == "smartTag" || local == "hyperlink";
}

/// The marks of every character of the text nodes, one letter per format mark, and the text.
struct MarkedText {
  std::string text;
  std::vector<std::string> marks;  // one per byte of `text`
  // Set by marks outside `kFormatMarks` too, such as a link, although those leave no letter in
  // `marks`.
  bool any_mark = false;
};

MarkedText marked_text(const Json& content) {
  MarkedText out;
  for (const Json& node : content.items()) {
    if (node["type"].text() != "text") continue;
    std::string signature;
    for (const Json& mark : node["marks"].items()) {
      const std::string& type = mark["type"].text();
      if (std::ranges::find(kFormatMarks, type) != std::end(kFormatMarks)) signature += type.front();
      out.any_mark = true;
    }
    // Sorting makes the order of marks irrelevant: bold then italic and italic then bold both give
    // "bi".
    std::ranges::sort(signature);
    out.text += node["text"].text();
    // `resize` fills only the newly added bytes, so earlier nodes keep their signatures. A
    // character of three UTF-8 bytes gets three equal entries.
    out.marks.resize(out.text.size(), signature);
  }
  return out;
}

// A text diff can carry neither nodes other than text nor links, code and tracked changes, so
// these force new runs. Bold, italic, underline and strike do not count here;
// `inline_format_differs` decides on them by comparison with the import.
bool needs_rebuild(const Json& content) {
  return std::ranges::any_of(content.items(), [](const Json& node) {
    const std::string& type = node["type"].text();
    if (type != "text") return true;
    return std::ranges::any_of(node["marks"].items(), [](const Json& mark) {
      const std::string& name = mark["type"].text();
      return name == "link" || name == "code" || name == "trackInsert" || name == "trackDelete";
    });
  });
}

/// A paragraph child that a text edit keeps where it stands: a bookmark, a comment anchor, a note reference, a field
/// character. `text` is the text of a plain run, empty for an anchor.
struct Piece {
  // Both pointers lead into the original paragraph, which must therefore outlive the pieces.
  // `properties` is null for an anchor that is no run and for a run without `rPr`.
  const XmlNode* node;
  const XmlElement* properties = nullptr;
  std::string text;
  bool is_text = false;
};

bool is_plain_run_part(std::string_view local) {
  // Of these parts, only `t` and `tab` add to the text. A rewritten run is built from its text and
  // `rPr`, so old page-break hints and proofing marks inside it are dropped.
  return local == "rPr" || local == "t" || local == "tab" || local == "lastRenderedPageBreak" || local == "proofErr";
}

/// Run content that carries no text the editor holds, and that a text edit therefore carries along in place.
bool is_anchor_run_part(std::string_view local) {
  return local == "footnoteReference" || local == "endnoteReference" || local == "commentReference" ||
         local == "fldChar" || local == "instrText" || local == "annotationRef" || local == "footnoteRef" ||
         local == "endnoteRef" || local == "separator" || local == "continuationSeparator";
}

/// Children that hold text of their own, which the editor shows but a text edit cannot reach.
bool holds_unreachable_text(std::string_view local) {
  return local == "hyperlink" || local == "ins" || local == "del" || local == "moveTo" || local == "moveFrom" ||
         local == "smartTag" || local == "fldSimple" || local == "sdt" || local == "customXml" || local == "oMath" ||
         local == "oMathPara" || local == "AlternateContent";
}

/// The paragraph's children as text runs and anchors; nothing when some child holds text the edit cannot reach.
std::optional<std::vector<Piece>> paragraph_pieces(const XmlElement& paragraph) {
  std::vector<Piece> pieces;
  for (const XmlNode& child : paragraph.children) {
    const XmlElement* element = child.element();
    if (!element || xml_local_name(element->name) == "pPr") {
      // `pPr` is left out because `patch_minimal` copies it itself. Nodes that are not elements
      // are kept as anchors.
      if (element) continue;
      pieces.push_back({&child});
      continue;
    }
    const std::string_view local = xml_local_name(element->name);
    if (holds_unreachable_text(local)) return std::nullopt;
    if (local != "r") {
      pieces.push_back({&child});
      continue;
    }
    Piece piece{&child, xml_find_child(*element, "rPr")};
    bool anchor = false;
    for (const XmlNode& part : element->children) {
      const XmlElement* inner = part.element();
      if (!inner) continue;
      const std::string_view name = xml_local_name(inner->name);
      if (name == "t")
        piece.text += xml_inner_text(*inner);
      else if (name == "tab")
        piece.text += '\t';
      else if (is_anchor_run_part(name))
        anchor = true;
      else if (!is_plain_run_part(name))
        return std::nullopt;
    }
    // A piece is either text or an anchor. A run with both would have to be split to keep the
    // anchor at its place, so it is refused.
    if (anchor && !piece.text.empty()) return std::nullopt;
    // A run with neither text nor anchor counts as an empty text run. It adds no text, but its
    // properties can serve text typed into an empty paragraph.
    piece.is_text = !anchor;
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

/// The new text laid over the old runs: kept and inserted text takes the properties of the run it stands in (an
/// insertion those of the text before it), and every anchor stays at its place in the text, so only the words that
/// changed move.
std::vector<XmlNode> rewrite_pieces(const std::vector<Piece>& pieces, std::string_view new_text) {
  std::string old_text;
  // Holds, for every byte of the old text, the index of the piece it came from.
  std::vector<size_t> owner;
  // Keyed by the byte offset in the old text at which the anchor stands. A multimap keeps equal
  // keys in insertion order, so neighbouring anchors do not change places.
  std::multimap<size_t, const Piece*> anchors;
  const Piece* first_text = nullptr;
  for (const Piece& piece : pieces) {
    if (!piece.is_text) {
      anchors.emplace(old_text.size(), &piece);
      continue;
    }
    if (!first_text) first_text = &piece;
    old_text += piece.text;
    owner.resize(old_text.size(), static_cast<size_t>(&piece - pieces.data()));
  }
  std::vector<XmlNode> out;
  std::optional<size_t> open_owner;
  std::string open_text;
  // Writes the gathered text as one run with its owner's properties; with nothing gathered it only
  // resets.
  const auto close = [&] {
    if (open_owner && !open_text.empty()) {
      out.push_back({build_text_run(open_text, pieces[*open_owner].properties, false)});
    }
    open_text.clear();
    open_owner.reset();
  };
  const auto add = [&](size_t piece, std::string_view text) {
    // Text of the same owner keeps collecting, so bytes added one at a time still end up in one
    // run. A change of owner closes the run before.
    if (open_owner != piece) close();
    open_owner = piece;
    open_text += text;
  };
  size_t position = 0;
  // An anchor at the place of a replacement stays after the new words: a note reference keeps following its word.
  const auto flush_anchors = [&](size_t through) {
    for (auto it = anchors.begin(); it != anchors.end() && it->first <= through;) {
      // The open run must go out before the anchor, or text that stands ahead of the anchor would
      // land behind it. Erasing the entry ensures that an anchor is written once.
      close();
      out.push_back(*it->second->node);
      it = anchors.erase(it);
    }
  };
  // Used when the old text is empty and no byte has an owner. `patch_minimal` has made sure that a
  // text piece exists.
  const size_t fallback = first_text ? static_cast<size_t>(first_text - pieces.data()) : 0;
  for (const DiffToken& token : diff_text_tokens(old_text, new_text)) {
    // Only anchors strictly before the current position go out here; one exactly at it waits. When
    // "cat" with a note behind it becomes "dog", the note stands at offset 3, so "dog" is added
    // first and the note follows it.
    if (position > 0) flush_anchors(position - 1);
    if (token.op == DiffOp::insert) {
      // An insertion takes the run of the byte before it. At the very start there is none, so it
      // takes the run of the first byte.
      add(owner.empty() ? fallback : owner[position > 0 ? position - 1 : 0], token.text);
      continue;
    }
    for (size_t i = 0; i < token.text.size(); ++i) {
      // Runs for removed bytes as well, so an anchor inside deleted text survives although the
      // words around it go.
      flush_anchors(position + i);
      if (token.op == DiffOp::equal) add(owner[position + i], token.text.substr(i, 1));
    }
    // Only equal and removed tokens get here; inserted text does not exist in the old text and
    // must not move the position.
    position += token.text.size();
  }
  // Anchors behind the last old byte have the text's full length as their key, which the loop does
  // not reach.
  flush_anchors(old_text.size());
  close();
  return out;
}

size_t first_content_index(const XmlElement& paragraph) {
  for (size_t i = 0; i < paragraph.children.size(); ++i) {
    const XmlElement* element = paragraph.children[i].element();
    if (element && is_content_child(xml_local_name(element->name))) return i;
  }
  return paragraph.children.size();
}

void remove_content_children(XmlElement& paragraph) {
  std::erase_if(paragraph.children, [](const XmlNode& child) {
    const XmlElement* element = child.element();
    return element && is_content_child(xml_local_name(element->name));
  });
}

void insert_elements(XmlElement& parent, size_t at, std::vector<XmlElement> elements) {
  std::vector<XmlNode> nodes;
  for (XmlElement& element : elements) nodes.push_back({std::move(element)});
  // The index is clamped, so one past the end appends. The move iterators spare a second copy of
  // the subtrees.
  parent.children.insert(parent.children.begin() + static_cast<ptrdiff_t>(std::min(at, parent.children.size())),
                         std::make_move_iterator(nodes.begin()), std::make_move_iterator(nodes.end()));
}

std::optional<XmlElement> patch_minimal(const XmlElement& original, const Json& edited) {
  const auto pieces = paragraph_pieces(original);
  // Without a text run there is nothing to take run properties from, so an edit to such a
  // paragraph goes to the rebuild.
  if (!pieces || std::ranges::none_of(*pieces, &Piece::is_text)) return std::nullopt;
  XmlElement copy = xml_element_with_attrs(original.name, original.attributes);
  // `pPr` goes in ahead of the content because WordprocessingML requires it as the paragraph's
  // first child.
  if (const XmlElement* properties = xml_find_child(original, "pPr")) copy.children.push_back({*properties});
  for (XmlNode& node : rewrite_pieces(*pieces, marked_text(edited["content"]).text))
    copy.children.push_back(std::move(node));
  return copy;
}

XmlElement& ensure_properties(XmlElement& paragraph) {
  if (XmlElement* properties = xml_find_child(paragraph, "pPr")) return *properties;
  // The reference returned points into `children`, so inserting or removing children of the
  // paragraph afterwards invalidates it.
  paragraph.children.insert(paragraph.children.begin(), XmlNode{xml_element_new("w:pPr")});
  return *paragraph.children.front().element();
}

/// Alignment and heading level, where the editor changed them.
void apply_block_attributes(XmlElement& paragraph, const Json& imported, const Json& edited) {
  const Json& before = imported["attrs"];
  const Json& after = edited["attrs"];
  // Without an alignment string in the edited block, the stored alignment stays as it is.
  if (after["textAlign"].is_string() && after["textAlign"] != before["textAlign"]) {
    set_paragraph_alignment(ensure_properties(paragraph), after["textAlign"].text());
  }
  if (edited["type"].text() == "heading" && after["level"] != before["level"]) {
    XmlElement& properties = ensure_properties(paragraph);
    // Level 6 becomes "Heading4", and a level that is no integer becomes "Heading1".
    const std::string style = fmt::format("Heading{}", std::clamp<int64_t>(after["level"].as_int().value_or(1), 1, 4));
    if (XmlElement* existing = xml_find_child(properties, "pStyle")) {
      xml_set_attr(*existing, "w:val", style);
    } else {
      // The schema puts `pStyle` first within `pPr`.
      properties.children.insert(properties.children.begin(),
                                 XmlNode{xml_element_with_attrs("w:pStyle", {{"w:val", style}})});
    }
  }
}

const XmlElement* first_run_properties(const XmlElement& element) {
  const XmlElement* found = nullptr;
  for_each_element(element, [&](const XmlElement& inner) {
    // Runs without an `rPr` are passed over, so the result comes from the first visited run that
    // has one, or is null.
    if (!found && has_local_name(inner, "r")) found = xml_find_child(inner, "rPr");
  });
  return found;
}

XmlElement patch_rebuild(const XmlElement& original, const Json& edited, const ExportContext& context,
                         ExportState& state) {
  XmlElement copy = original;
  // Taken from the original, not the copy, because removing the copy's runs would leave the
  // pointer dangling.
  const XmlElement* base = first_run_properties(original);
  // Must be found before the removal. Nothing ahead of the first content child is removed, so the
  // index still marks the same place afterwards.
  const size_t at = first_content_index(copy);
  remove_content_children(copy);
  // A scratch paragraph collects the new runs so that they can be moved to the old place, between
  // the children that stayed. The dereference below relies on the writer adding nothing but
  // elements.
  XmlElement fresh = xml_element_new("w:p");
  write_inline_content(fresh, edited["content"], base, context, state);
  std::vector<XmlElement> elements;
  for (XmlNode& node : fresh.children) elements.push_back(std::move(*node.element()));
  insert_elements(copy, at, std::move(elements));
  return copy;
}

bool holds_foreign_revisions(const XmlElement& paragraph) {
  return has_element_named(paragraph, "ins") || has_element_named(paragraph, "del") ||
         has_element_named(paragraph, "moveFrom") || has_element_named(paragraph, "moveTo");
}

bool continues_vertical_merge(const XmlElement& cell) {
  const XmlElement* properties = xml_find_child(cell, "tcPr");
  const XmlElement* merge = properties ? xml_find_child(*properties, "vMerge") : nullptr;
  // A `vMerge` without a value means "continue". Such a cell belongs to the merged cell above it,
  // and `patch_table` leaves it out when it pairs cells with the editor's.
  return merge && xml_get_attr(*merge, "val").value_or("continue") != "restart";
}

void give_properties(XmlElement& paragraph, const XmlElement* properties) {
  // Null leaves the paragraph's own properties in place; otherwise they are replaced by a copy.
  if (!properties) return;
  std::erase_if(paragraph.children,
                [](const XmlNode& child) { return child.element() && has_local_name(*child.element(), "pPr"); });
  paragraph.children.insert(paragraph.children.begin(), XmlNode{*properties});
}

/// A cell's paragraphs patched pairwise, or refilled from the editor when their number changed.
bool patch_cell(XmlElement& cell, const Json& imported, const Json& edited, const ExportContext& context,
                ExportState& state) {
  const Json::Array& before = imported["content"].items();
  const Json::Array& after = edited["content"].items();
  std::vector<size_t> places;
  for (size_t i = 0; i < cell.children.size(); ++i) {
    // Only direct children count, so paragraphs of a table nested in the cell are not taken for
    // the cell's own.
    if (const XmlElement* element = cell.children[i].element(); element && has_local_name(*element, "p")) {
      places.push_back(i);
    }
  }
  // Pairing by index needs the same count in the XML, the import and the edit. With 2 stored
  // paragraphs and 3 edited ones the cell is refilled below.
  if (places.size() == before.size() && before.size() == after.size()) {
    for (size_t i = 0; i < places.size(); ++i) {
      // An unchanged paragraph keeps its XML exactly as stored.
      if (before[i] == after[i]) continue;
      XmlElement& paragraph = *cell.children[places[i]].element();
      auto patched = patch_paragraph(paragraph, before[i], after[i], context, state);
      if (!patched) {
        // Writing the paragraph afresh would drop the protected content. The cell may be partly
        // patched by now, but the caller then discards its whole copy of the table.
        if (has_protected_inline_content(paragraph)) return false;
        auto fresh = write_body_block(after[i], context, state);
        if (fresh.empty()) fresh.push_back(xml_element_new("w:p"));
        // The new paragraph inherits the old `pPr`, read before the assignment below replaces the
        // old paragraph.
        give_properties(fresh.front(), xml_find_child(paragraph, "pPr"));
        patched = std::move(fresh.front());
      }
      paragraph = std::move(*patched);
    }
    return true;
  }
  // Checked for all paragraphs before the first one is removed, since the refill replaces every
  // one of them.
  for (size_t place : places) {
    if (has_protected_inline_content(*cell.children[place].element())) return false;
  }
  // A copy rather than a pointer, because the paragraphs that hold these properties are erased
  // before the new ones are written.
  const std::optional<XmlElement> template_properties =
      places.empty() ? std::nullopt : [&]() -> std::optional<XmlElement> {
    const XmlElement* properties = xml_find_child(*cell.children[places.front()].element(), "pPr");
    return properties ? std::optional(*properties) : std::nullopt;
  }();
  // What precedes the first paragraph, such as `tcPr`, survives the erasure, so this index stays
  // right.
  const size_t at = places.empty() ? cell.children.size() : places.front();
  std::erase_if(cell.children,
                [](const XmlNode& child) { return child.element() && has_local_name(*child.element(), "p"); });
  std::vector<XmlElement> written;
  for (const Json& block : after) {
    for (XmlElement& element : write_body_block(block, context, state)) {
      if (template_properties && has_local_name(element, "p")) give_properties(element, &*template_properties);
      written.push_back(std::move(element));
    }
  }
  // Word requires a paragraph in every cell, so an emptied cell gets a blank one.
  if (written.empty()) written.push_back(xml_element_new("w:p"));
  insert_elements(cell, at, std::move(written));
  return true;
}

}  // namespace

bool inline_format_differs(const Json& imported_content, const Json& edited_content) {
  const MarkedText before = marked_text(imported_content);
  const MarkedText after = marked_text(edited_content);
  if (!after.any_mark) return false;
  size_t old_position = 0, new_position = 0;
  for (const DiffToken& token : diff_text_tokens(before.text, after.text)) {
    if (token.op == DiffOp::equal) {
      for (size_t i = 0; i < token.text.size(); ++i) {
        // Only text present on both sides is compared, so newly typed or deleted words do not
        // count as a format change. If "ab" turns bold, its first byte has "" before and "b"
        // after, and the answer is true.
        if (before.marks[old_position + i] != after.marks[new_position + i]) return true;
      }
    }
    // A removal advances the old position alone, an insertion the new one alone, and equal text
    // both, which keeps the two mark lists in step.
    if (token.op != DiffOp::insert) old_position += token.text.size();
    if (token.op != DiffOp::remove) new_position += token.text.size();
  }
  return false;
}

std::optional<XmlElement> patch_paragraph(const XmlElement& original, const Json& imported, const Json& edited,
                                          const ExportContext& context, ExportState& state) {
  const std::string& type = edited["type"].text();
  if (type != "paragraph" && type != "heading") return std::nullopt;
  if (!edited["content"].is_array()) return std::nullopt;
  // A paragraph with stored revisions is patched only if the edit still carries tracked-change
  // marks; otherwise a rewrite would silently drop the revisions.
  if (holds_foreign_revisions(original) && !has_mark_below(edited, "trackInsert") &&
      !has_mark_below(edited, "trackDelete")) {
    return std::nullopt;
  }
  std::optional<XmlElement> patched;
  // The minimal patch takes text alone from the editor, so it is tried only when the formatting of
  // the kept words is unchanged. It may still decline, and the rebuild is then the next choice.
  if (!needs_rebuild(edited["content"]) && !inline_format_differs(imported["content"], edited["content"])) {
    patched = patch_minimal(original, edited);
  }
  // A rebuild removes the old runs together with anything protected in them, so the caller gets
  // nothing instead.
  if (!patched && has_protected_inline_content(original)) return std::nullopt;
  if (!patched) patched = patch_rebuild(original, edited, context, state);
  // Both ways keep the original `pPr` but ignore alignment and level, so these are applied to
  // either result at the end.
  apply_block_attributes(*patched, imported, edited);
  return patched;
}

std::optional<XmlElement> patch_table(const XmlElement& original, const Json& imported, const Json& edited,
                                      const ExportContext& context, ExportState& state) {
  if (edited["type"].text() != "table" || !edited["content"].is_array()) return std::nullopt;
  XmlElement copy = original;
  // The pointers lead into `copy` and stay valid because patching changes the children of cells,
  // not those of the table or its rows.
  std::vector<XmlElement*> rows;
  for (XmlNode& child : copy.children) {
    if (XmlElement* element = child.element(); element && has_local_name(*element, "tr")) rows.push_back(element);
  }
  const Json::Array& before_rows = imported["content"].items();
  const Json::Array& after_rows = edited["content"].items();
  // Rows are paired by index, so an added or deleted row makes the patch give up rather than match
  // the wrong ones.
  if (rows.size() != after_rows.size() || before_rows.size() != after_rows.size()) return std::nullopt;
  for (size_t r = 0; r < rows.size(); ++r) {
    std::vector<XmlElement*> cells;
    for (XmlNode& child : rows[r]->children) {
      XmlElement* element = child.element();
      if (element && has_local_name(*element, "tc") && !continues_vertical_merge(*element)) cells.push_back(element);
    }
    const Json::Array& before = before_rows[r]["content"].items();
    const Json::Array& after = after_rows[r]["content"].items();
    // The count leaves out cells that continue a vertical merge. In a row of 3 stored cells with
    // one such cell, the editor must hold 2.
    if (cells.size() != after.size() || before.size() != after.size()) return std::nullopt;
    for (size_t c = 0; c < cells.size(); ++c) {
      if (before[c]["content"] == after[c]["content"]) continue;
      // One cell that cannot be patched abandons the table as a whole, so no half-patched copy is
      // returned.
      if (!patch_cell(*cells[c], before[c], after[c], context, state)) return std::nullopt;
    }
  }
  return copy;
}

}  // namespace orvanta::docx
