#include <fmt/format.h>

#include "commands/docx/export/block_patch.h"

#include <algorithm>

#include "base/text.h"
#include "commands/docx/export/block_writer.h"
#include "commands/docx/export/text_diff.h"
#include "commands/docx/export/tracked_runs.h"
#include "commands/docx/ooxml/paragraph_text.h"

namespace orvanta::docx {
namespace {

constexpr std::string_view kFormatMarks[] = {"bold", "italic", "underline", "strike", "code"};

bool is_content_child(std::string_view local) {
  return local == "r" || local == "ins" || local == "del" || local == "smartTag" || local == "hyperlink";
}

/// The marks of every character of the text nodes, one letter per format mark, and the text.
struct MarkedText {
  std::string text;
  std::vector<std::string> marks;  // one per byte of `text`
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
    std::ranges::sort(signature);
    out.text += node["text"].text();
    out.marks.resize(out.text.size(), signature);
  }
  return out;
}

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

struct Segment {
  const XmlElement* properties;
  std::string text;
};

/// The runs of a paragraph of plain runs; nothing when a run holds anything beyond properties, text and tabs.
std::optional<std::vector<Segment>> plain_run_segments(const XmlElement& paragraph) {
  std::vector<Segment> segments;
  for (const XmlNode& child : paragraph.children) {
    const XmlElement* element = child.element();
    if (!element || !is_content_child(xml_local_name(element->name))) continue;
    if (!has_local_name(*element, "r")) return std::nullopt;
    Segment segment{xml_find_child(*element, "rPr"), {}};
    for (const XmlNode& part : element->children) {
      const XmlElement* inner = part.element();
      if (!inner) continue;
      const std::string_view local = xml_local_name(inner->name);
      if (local == "t") {
        segment.text += xml_inner_text(*inner);
      } else if (local == "tab") {
        segment.text += '\t';
      } else if (local != "rPr" && local != "lastRenderedPageBreak" && local != "proofErr") {
        return std::nullopt;
      }
    }
    segments.push_back(std::move(segment));
  }
  return segments;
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

/// The new text laid over the old runs: kept and inserted text takes the properties of the run it stands in (an
/// insertion those of the text before it), so only the words that changed move between runs.
std::vector<XmlElement> rewrite_runs(const std::vector<Segment>& segments, std::string_view old_text,
                                     std::string_view new_text) {
  std::vector<size_t> owner;
  for (size_t s = 0; s < segments.size(); ++s) owner.resize(owner.size() + segments[s].text.size(), s);
  std::vector<std::pair<size_t, std::string>> pieces;
  const auto add = [&](size_t segment, std::string_view text) {
    if (!pieces.empty() && pieces.back().first == segment) pieces.back().second += text;
    else pieces.emplace_back(segment, std::string(text));
  };
  size_t position = 0;
  for (const DiffToken& token : diff_text_tokens(old_text, new_text)) {
    if (token.op == DiffOp::insert) {
      add(owner.empty() ? 0 : owner[position > 0 ? position - 1 : 0], token.text);
      continue;
    }
    if (token.op == DiffOp::equal) {
      for (size_t i = 0; i < token.text.size(); ++i) add(owner[position + i], token.text.substr(i, 1));
    }
    position += token.text.size();
  }
  std::vector<XmlElement> runs;
  for (const auto& [segment, text] : pieces) {
    runs.push_back(build_text_run(text, segments.empty() ? nullptr : segments[segment].properties, false));
  }
  return runs;
}

void insert_elements(XmlElement& parent, size_t at, std::vector<XmlElement> elements) {
  std::vector<XmlNode> nodes;
  for (XmlElement& element : elements) nodes.push_back({std::move(element)});
  parent.children.insert(parent.children.begin() + static_cast<ptrdiff_t>(std::min(at, parent.children.size())),
                         std::make_move_iterator(nodes.begin()), std::make_move_iterator(nodes.end()));
}

std::optional<XmlElement> patch_minimal(const XmlElement& original, const Json& edited) {
  const auto segments = plain_run_segments(original);
  if (!segments || segments->empty()) return std::nullopt;
  std::string old_text;
  for (const Segment& segment : *segments) old_text += segment.text;
  const std::string new_text = marked_text(edited["content"]).text;
  XmlElement copy = original;
  const size_t at = first_content_index(copy);
  remove_content_children(copy);
  insert_elements(copy, at, rewrite_runs(*segments, old_text, new_text));
  return copy;
}

XmlElement& ensure_properties(XmlElement& paragraph) {
  if (XmlElement* properties = xml_find_child(paragraph, "pPr")) return *properties;
  paragraph.children.insert(paragraph.children.begin(), XmlNode{xml_element_new("w:pPr")});
  return *paragraph.children.front().element();
}

/// Alignment and heading level, where the editor changed them.
void apply_block_attributes(XmlElement& paragraph, const Json& imported, const Json& edited) {
  const Json& before = imported["attrs"];
  const Json& after = edited["attrs"];
  if (after["textAlign"].is_string() && after["textAlign"] != before["textAlign"]) {
    set_paragraph_alignment(ensure_properties(paragraph), after["textAlign"].text());
  }
  if (edited["type"].text() == "heading" && after["level"] != before["level"]) {
    XmlElement& properties = ensure_properties(paragraph);
    const std::string style = fmt::format("Heading{}", std::clamp<int64_t>(after["level"].as_int().value_or(1), 1, 4));
    if (XmlElement* existing = xml_find_child(properties, "pStyle")) {
      xml_set_attr(*existing, "w:val", style);
    } else {
      properties.children.insert(properties.children.begin(),
                                 XmlNode{xml_element_with_attrs("w:pStyle", {{"w:val", style}})});
    }
  }
}

const XmlElement* first_run_properties(const XmlElement& element) {
  const XmlElement* found = nullptr;
  for_each_element(element, [&](const XmlElement& inner) {
    if (!found && has_local_name(inner, "r")) found = xml_find_child(inner, "rPr");
  });
  return found;
}

XmlElement patch_rebuild(const XmlElement& original, const Json& edited, const ExportContext& context,
                         ExportState& state) {
  XmlElement copy = original;
  const XmlElement* base = first_run_properties(original);
  const size_t at = first_content_index(copy);
  remove_content_children(copy);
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
  return merge && xml_get_attr(*merge, "val").value_or("continue") != "restart";
}

void give_properties(XmlElement& paragraph, const XmlElement* properties) {
  if (!properties) return;
  std::erase_if(paragraph.children, [](const XmlNode& child) {
    return child.element() && has_local_name(*child.element(), "pPr");
  });
  paragraph.children.insert(paragraph.children.begin(), XmlNode{*properties});
}

/// A cell's paragraphs patched pairwise, or refilled from the editor when their number changed.
bool patch_cell(XmlElement& cell, const Json& imported, const Json& edited, const ExportContext& context,
                ExportState& state) {
  const Json::Array& before = imported["content"].items();
  const Json::Array& after = edited["content"].items();
  std::vector<size_t> places;
  for (size_t i = 0; i < cell.children.size(); ++i) {
    if (const XmlElement* element = cell.children[i].element(); element && has_local_name(*element, "p")) {
      places.push_back(i);
    }
  }
  if (places.size() == before.size() && before.size() == after.size()) {
    for (size_t i = 0; i < places.size(); ++i) {
      if (before[i] == after[i]) continue;
      XmlElement& paragraph = *cell.children[places[i]].element();
      auto patched = patch_paragraph(paragraph, before[i], after[i], context, state);
      if (!patched) {
        if (has_protected_inline_content(paragraph)) return false;
        auto fresh = write_body_block(after[i], context, state);
        if (fresh.empty()) fresh.push_back(xml_element_new("w:p"));
        give_properties(fresh.front(), xml_find_child(paragraph, "pPr"));
        patched = std::move(fresh.front());
      }
      paragraph = std::move(*patched);
    }
    return true;
  }
  for (size_t place : places) {
    if (has_protected_inline_content(*cell.children[place].element())) return false;
  }
  const std::optional<XmlElement> template_properties =
      places.empty() ? std::nullopt : [&]() -> std::optional<XmlElement> {
    const XmlElement* properties = xml_find_child(*cell.children[places.front()].element(), "pPr");
    return properties ? std::optional(*properties) : std::nullopt;
  }();
  const size_t at = places.empty() ? cell.children.size() : places.front();
  std::erase_if(cell.children, [](const XmlNode& child) { return child.element() && has_local_name(*child.element(), "p"); });
  std::vector<XmlElement> written;
  for (const Json& block : after) {
    for (XmlElement& element : write_body_block(block, context, state)) {
      if (template_properties && has_local_name(element, "p")) give_properties(element, &*template_properties);
      written.push_back(std::move(element));
    }
  }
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
        if (before.marks[old_position + i] != after.marks[new_position + i]) return true;
      }
    }
    if (token.op != DiffOp::insert) old_position += token.text.size();
    if (token.op != DiffOp::remove) new_position += token.text.size();
  }
  return false;
}

std::optional<XmlElement> patch_paragraph(const XmlElement& original, const Json& imported, const Json& edited,
                                          const ExportContext& context, ExportState& state) {
  const std::string& type = edited["type"].text();
  if (type != "paragraph" && type != "heading") return std::nullopt;
  if (!edited["content"].is_array() || has_protected_inline_content(original)) return std::nullopt;
  if (holds_foreign_revisions(original) && !has_mark_below(edited, "trackInsert") &&
      !has_mark_below(edited, "trackDelete")) {
    return std::nullopt;
  }
  std::optional<XmlElement> patched;
  if (!needs_rebuild(edited["content"]) && !inline_format_differs(imported["content"], edited["content"])) {
    patched = patch_minimal(original, edited);
  }
  if (!patched) patched = patch_rebuild(original, edited, context, state);
  apply_block_attributes(*patched, imported, edited);
  return patched;
}

std::optional<XmlElement> patch_table(const XmlElement& original, const Json& imported, const Json& edited,
                                      const ExportContext& context, ExportState& state) {
  if (edited["type"].text() != "table" || !edited["content"].is_array()) return std::nullopt;
  XmlElement copy = original;
  std::vector<XmlElement*> rows;
  for (XmlNode& child : copy.children) {
    if (XmlElement* element = child.element(); element && has_local_name(*element, "tr")) rows.push_back(element);
  }
  const Json::Array& before_rows = imported["content"].items();
  const Json::Array& after_rows = edited["content"].items();
  if (rows.size() != after_rows.size() || before_rows.size() != after_rows.size()) return std::nullopt;
  for (size_t r = 0; r < rows.size(); ++r) {
    std::vector<XmlElement*> cells;
    for (XmlNode& child : rows[r]->children) {
      XmlElement* element = child.element();
      if (element && has_local_name(*element, "tc") && !continues_vertical_merge(*element)) cells.push_back(element);
    }
    const Json::Array& before = before_rows[r]["content"].items();
    const Json::Array& after = after_rows[r]["content"].items();
    if (cells.size() != after.size() || before.size() != after.size()) return std::nullopt;
    for (size_t c = 0; c < cells.size(); ++c) {
      if (before[c]["content"] == after[c]["content"]) continue;
      if (!patch_cell(*cells[c], before[c], after[c], context, state)) return std::nullopt;
    }
  }
  return copy;
}

}  // namespace orvanta::docx
