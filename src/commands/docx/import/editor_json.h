// The editor document: the tree in which the front end's rich-text editor holds a document, and the form in which
// the Word import hands one over and the export takes one back. Every node is an object with `type`; `attrs` only
// when an attribute is set; `content` on containers; `text` (never empty) and `marks` (never empty) on text.
//
//   doc                                 content: blocks; at least one, a bare paragraph for an empty document
//   paragraph      blockRole textAlign pageBreakBefore firstLineIndentChars lineSpacing        content: inline
//   heading        level (1-4) textAlign pageBreakBefore                                        content: inline
//   blockquote, listItem                content: exactly one paragraph without attrs
//   bulletList, orderedList             content: listItem nodes; lists are flat
//   table          threeLine repeatHeader cantSplit (always all three)    content: tableRow nodes
//   tableRow                            content: tableHeader cells in the first source row, tableCell after
//   tableHeader, tableCell  colspan (>= 2) rowspan colwidth (pixels, one per grid column)  content: paragraphs
//   mathBlock      latex ("" on import) rawOmml (the m:oMathPara source)
//   pageBreak, horizontalRule
//
//   text (marks)   hardBreak   image: src (a base64 data URI), alt   mathInline: latex rawOmml display
//
// Marks, in this order on a text: bold italic underline strike code, then at most one of link (href),
// trackInsert or trackDelete (revId author date). textAlign is "left", "center", "right" or "justify"; blockRole is
// "docTitle", "docSubtitle", "abstract", "keywords", "caption" or "reference"; lineSpacing is a multiple of single
// spacing with at most two decimals. Numbers that count are integers.
//
// The export also takes what the front end may write and the import never does: codeBlock, blockMath,
// inlineMath, a non-empty latex, spaceBeforePt, spaceAfterPt, keepWithNext, cellPaddingPt, patchBreakProps and
// blockRole "meta".
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json.h"

namespace orvanta::docx::editor {

inline constexpr std::string_view kBlockTypes[] = {
    "paragraph", "heading",     "blockquote", "bulletList", "orderedList", "listItem",       "table",
    "tableRow",  "tableHeader", "tableCell",  "mathBlock",  "pageBreak",   "horizontalRule",
};
inline constexpr std::string_view kInlineTypes[] = {"text", "hardBreak", "image", "mathInline"};
inline constexpr std::string_view kMarkTypes[] = {"bold", "italic", "underline",   "strike",
                                                  "code", "link",   "trackInsert", "trackDelete"};

inline constexpr std::string_view kImageAlt = "文档插图";
inline constexpr std::string_view kDefaultReviewer = "Reviewer";

/// Members built here are moved in, never copied: a braced list would copy every value, pictures included.
inline void add_members(std::vector<Json::Member>&) {}

template <class Value, class... Rest>
void add_members(std::vector<Json::Member>& members, std::string_view key, Value&& value, Rest&&... rest) {
  members.emplace_back(std::string(key), Json(std::forward<Value>(value)));
  add_members(members, std::forward<Rest>(rest)...);
}

/// A record of the keys and values given in turn: `record("src", uri, "alt", alt)`.
template <class... Members>
Json record(Members&&... members) {
  std::vector<Json::Member> list;
  list.reserve(sizeof...(members) / 2);
  add_members(list, std::forward<Members>(members)...);
  return Json::record(std::move(list));
}

/// A node of that type with the keys and values given in turn: `node("heading", "attrs", attrs, "content", inline)`.
template <class... Members>
Json node(std::string_view type, Members&&... members) {
  return record("type", type, std::forward<Members>(members)...);
}

/// A node of that type with members gathered beforehand.
inline Json node_with(std::string_view type, std::vector<Json::Member> members) {
  members.emplace(members.begin(), "type", Json(type));
  return Json::record(std::move(members));
}

/// An array holding only `item`.
inline Json::Array only(Json item) {
  Json::Array items;
  items.push_back(std::move(item));
  return items;
}

inline Json mark(std::string_view type) { return record("type", type); }

inline Json mark(std::string_view type, Json attrs) { return record("type", type, "attrs", std::move(attrs)); }

}  // namespace orvanta::docx::editor
