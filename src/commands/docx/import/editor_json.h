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

/// A node of that type with the given members, in order.
inline Json node(std::string_view type, std::vector<Json::Member> members = {}) {
  members.insert(members.begin(), {"type", Json(type)});
  return Json::record(std::move(members));
}

inline Json mark(std::string_view type) { return Json::record({{"type", Json(type)}}); }

inline Json mark(std::string_view type, Json attrs) {
  return Json::record({{"type", Json(type)}, {"attrs", std::move(attrs)}});
}

}  // namespace orvanta::docx::editor
