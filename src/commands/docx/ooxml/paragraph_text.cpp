/*
 * Turns paragraph markup into plain text, lists the paragraphs of a body by position, and finds
 * content that must be left alone. Elements are matched by local name, so their namespace prefix
 * plays no part. One output string is handed down from paragraph to container to run, and the
 * paragraph trims the result. The list holds paths of child positions instead of pointers;
 * `element_at` follows such a path again, which works as long as the children before it on each
 * level keep their places.
 */
#include "commands/docx/ooxml/paragraph_text.h"

#include "base/text.h"

namespace orvanta::docx {
namespace {

constexpr std::string_view kContainers[] = {"ins", "smartTag", "hyperlink", "sdtContent"};
constexpr std::string_view kProtected[] = {"drawing",
                                           "pict",
                                           "object",
                                           "oMath",
                                           "oMathPara",
                                           "fldSimple",
                                           "fldChar",
                                           "instrText",
                                           "AlternateContent",
                                           "footnoteReference",
                                           "endnoteReference",
                                           "commentReference",
                                           "commentRangeStart",
                                           "commentRangeEnd",
                                           "sdt"};
// The walk descends into these and skips other elements with their whole subtree, so adding a name
// here shifts the paragraph numbers of existing documents.
constexpr std::string_view kEnteredForParagraphs[] = {"tbl", "tr", "tc", "sdt", "sdtContent"};

template <class Visit>
void for_each_child_element(const XmlElement& element, const Visit& visit) {
  for (const XmlNode& child : element.children) {
    if (const XmlElement* inner = child.element()) visit(*inner, xml_local_name(inner->name));
  }
}

// A break without a type gives an empty string, which the callers treat as a plain line break.
std::string break_type(const XmlElement& element) { return ascii_lower(xml_get_attr(element, "type").value_or("")); }

class ParagraphWalk {
 public:
  std::vector<ParagraphLocator> found;

  // The recursion shares one `path`: a child's position is pushed before the child is looked at
  // and popped afterwards, so each locator must store its own copy.
  void visit(const XmlElement& element, std::vector<size_t>& path, bool in_table, std::optional<size_t> row) {
    for (size_t position = 0; position < element.children.size(); ++position) {
      const XmlElement* child = element.children[position].element();
      if (!child) continue;
      const std::string_view name = xml_local_name(child->name);
      path.push_back(position);
      if (name == "p") {
        // A paragraph is recorded but not entered, so paragraphs nested inside it, as in a text
        // box, get no number.
        found.push_back({path, in_table, row});
      } else if (name == "tbl") {
        // The row is cleared because a nested table's paragraphs belong to its own rows, not to
        // the outer one.
        visit(*child, path, true, std::nullopt);
      } else if (name == "tr") {
        // The number is taken before the row's content is walked. If row 1 holds a nested table of
        // one row, that row is 2 and the next outer row is 3.
        visit(*child, path, true, next_row_++);
      } else if (is_one_of(name, kEnteredForParagraphs)) {
        visit(*child, path, in_table, row);
      }
      path.pop_back();
    }
  }

 private:
  size_t next_row_ = 1;
};

}  // namespace

// Deleted text is stored in `delText`, which matches none of these names and so adds nothing.
void run_plain_text(const XmlElement& run, std::string& out) {
  for_each_child_element(run, [&](const XmlElement& child, std::string_view name) {
    if (name == "t") {
      out += xml_inner_text(child);
    } else if (name == "tab") {
      out += '\t';
    } else if (name == "br") {
      const std::string type = break_type(child);
      // Page and column breaks are layout and leave no character; a break of another type, or of
      // none, becomes a newline.
      if (type != "page" && type != "column") out += '\n';
    }
  });
}

// Calls itself because containers nest: the runs of a link inside an insertion are reached through
// both.
void inline_container_text(const XmlElement& container, std::string& out) {
  for_each_child_element(container, [&](const XmlElement& child, std::string_view name) {
    if (name == "r") {
      run_plain_text(child, out);
    } else if (is_one_of(name, kContainers)) {
      inline_container_text(child, out);
    }
  });
}

std::string paragraph_plain_text(const XmlElement& paragraph) {
  std::string text;
  for_each_child_element(paragraph, [&](const XmlElement& child, std::string_view name) {
    if (name == "r") {
      run_plain_text(child, text);
    } else if (is_one_of(name, kContainers)) {
      inline_container_text(child, text);
    } else if (name == "oMath" || name == "oMathPara") {
      // The equation arrives already trimmed, so spaces at its edges do not separate it from the
      // neighbouring text.
      text += math_plain_text(child);
    }
  });
  return trimmed(text);
}

std::string math_plain_text(const XmlElement& equation) {
  std::string text;
  const auto collect = [&](const auto& self, const XmlElement& element) -> void {
    // A `t` ends the descent here, because its inner text already covers whatever lies below it.
    if (has_local_name(element, "t")) return void(text += xml_inner_text(element));
    for_each_child_element(element, [&](const XmlElement& child, std::string_view) { self(self, child); });
  };
  collect(collect, equation);
  return trimmed(text);
}

// The element itself is tested before its descendants, so a break, a run or a whole paragraph can
// be passed.
bool has_page_break(const XmlElement& element) {
  if (has_local_name(element, "br") && break_type(element) == "page") return true;
  for (const XmlNode& child : element.children) {
    if (const XmlElement* inner = child.element(); inner && has_page_break(*inner)) return true;
  }
  return false;
}

bool has_protected_inline_content(const XmlElement& element) {
  const std::string_view name = xml_local_name(element.name);
  // One match anywhere in the subtree is enough, and the element passed in counts too.
  if (is_one_of(name, kProtected)) return true;
  if (name == "br") {
    const std::string type = break_type(element);
    if (type == "page" || type == "column") return true;
  }
  for (const XmlNode& child : element.children) {
    if (const XmlElement* inner = child.element(); inner && has_protected_inline_content(*inner)) return true;
  }
  return false;
}

std::string editor_inline_text(const Json& inline_nodes) {
  std::string text;
  for (const Json& node : inline_nodes.items()) {
    if (node["type"].text() == "text" && node["text"].is_string()) text += node["text"].text();
  }
  return trimmed(text);
}

std::string remove_whitespace(std::string_view text) {
  std::string kept;
  kept.reserve(text.size());
  for (size_t position = 0; position < text.size();) {
    const size_t start = position;
    // `next_char` moves `position` past one whole character, so a multi-byte character is kept or
    // dropped as a unit.
    if (!is_whitespace(next_char(text, position))) kept.append(text.substr(start, position - start));
  }
  return kept;
}

std::vector<ParagraphLocator> collect_body_paragraphs(const XmlElement& body) {
  ParagraphWalk walk;
  std::vector<size_t> path;
  walk.visit(body, path, false, std::nullopt);
  // `found` is a member, so a return without the move would copy the list.
  return std::move(walk.found);
}

// An empty path gives `from` itself. The path {2, 0} takes child 2 and then its child 0; a
// position past the end, or one that holds something other than an element, gives null.
const XmlElement* element_at(const XmlElement& from, const std::vector<size_t>& path) {
  const XmlElement* at = &from;
  for (const size_t position : path) {
    if (position >= at->children.size() || !(at = at->children[position].element())) return nullptr;
  }
  return at;
}

}  // namespace orvanta::docx
