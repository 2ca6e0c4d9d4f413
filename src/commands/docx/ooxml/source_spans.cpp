/*
 * Finds byte ranges in a document's text by following the reader's events and counting depth,
 * without building a tree. Offsets come from pointer distance, which works because the names and
 * attribute texts in the events are views into that same text. Reading stops at the end of the
 * first body, so what follows it is not looked at.
 */
#include "commands/docx/ooxml/source_spans.h"

#include "base/error.h"
#include "base/xml.h"
#include "commands/docx/ooxml/xml_tree.h"

namespace orvanta::docx {
namespace {

using Kind = XmlEvent::Kind;

// Valid only for a view that lies inside `text`; a copied string would give a meaningless offset.
size_t offset_of(std::string_view text, std::string_view view) {
  return static_cast<size_t>(view.data() - text.data());
}

/// The "<" of the tag whose name the view holds; an end tag's "</" has one byte more.
size_t tag_begin(std::string_view text, const XmlEvent& event) {
  return offset_of(text, event.name) - (event.kind == Kind::end ? 2 : 1);
}

/// The byte after the tag's closing ">": the reader has consumed the tag, so its first ">" outside quotes ends it.
size_t tag_end(std::string_view text, const XmlEvent& event) {
  // For an opening tag the search starts behind the attributes, so a ">" inside a quoted value is
  // not taken for the end of the tag.
  size_t position = event.kind == Kind::end ? offset_of(text, event.name) + event.name.size()
                                            : offset_of(text, event.text) + event.text.size();
  const size_t close = text.find('>', position);
  if (close == text.npos) fail("XML 结构解析失败: unterminated tag");
  return close + 1;
}

}  // namespace

DocumentSpans find_document_spans(std::string_view text) {
  XmlReader reader(text);
  DocumentSpans spans;
  size_t depth = 0;
  // Zero until the body is found, then the depth at which its children open. The root opens at
  // depth 0, the body at 1 and a child at 2; that child closes at depth 3 and the body at 2.
  size_t body_depth = 0;
  size_t child_begin = 0;
  while (const auto event = reader.next()) {
    if (event->kind == Kind::error) fail("XML 结构解析失败: {}", event->text);
    const bool opens = event->kind == Kind::start || event->kind == Kind::empty;
    if (opens && depth == 0) spans.root_attributes_end = offset_of(text, event->text) + event->text.size();
    if (opens && depth == 1 && body_depth == 0 && xml_local_name(event->name) == "body") {
      body_depth = 2;
      if (event->kind == Kind::empty) break;
    } else if (opens && body_depth != 0 && depth == body_depth) {
      // Remembered until the matching end tag arrives. Deeper elements open at a greater depth and
      // so do not overwrite it.
      child_begin = tag_begin(text, *event);
      if (event->kind == Kind::empty) spans.body_children.push_back({child_begin, tag_end(text, *event)});
    } else if (event->kind == Kind::end && body_depth != 0 && depth == body_depth + 1) {
      spans.body_children.push_back({child_begin, tag_end(text, *event)});
    } else if (event->kind == Kind::end && body_depth != 0 && depth == body_depth) {
      break;
    }
    if (event->kind == Kind::start) ++depth;
    if (event->kind == Kind::end) --depth;
  }
  if (body_depth == 0) fail("原 DOCX 缺少 w:body");
  return spans;
}

}  // namespace orvanta::docx
