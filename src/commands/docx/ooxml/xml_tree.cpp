/*
 * Builds an editable tree from XML text and writes such a tree back. Reader events feed a builder
 * that keeps a stack of open elements and hands each finished one to its parent. References are
 * resolved on the way in, and text and attribute values are escaped again on the way out, so the
 * tree holds plain characters. The lookup helpers compare names without their prefix, with exact
 * matches preferred for attributes. Several functions recurse over the tree, and the depth limit
 * applied during parsing bounds them.
 */
#include "commands/docx/ooxml/xml_tree.h"

#include "base/error.h"
#include "base/text.h"
#include "base/xml.h"

namespace orvanta::docx {
namespace {

using Kind = XmlEvent::Kind;

constexpr std::string_view kSpace = " \t\n\r";

// Repairs broken bytes instead of failing. Names, attribute values, comments, CDATA and
// instructions pass through here, whereas ordinary text is refused when it is not UTF-8.
std::string text_of(std::string_view bytes) { return to_valid_utf8(bytes); }

// Tab, line feed and carriage return are the control characters below 0x20 that XML permits.
bool is_forbidden(char32_t c) {
  return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0xFFFE || c == 0xFFFF;
}

/// A reference's text, when it names one of the five entities or a character that XML allows.
std::optional<std::string> resolve_reference(std::string_view name) {
  auto text = resolve_xml_reference(name);
  // A numeric reference can name a character that XML does not permit, so its result is checked
  // again: "#1" gives nothing, "#9" gives a tab. Named entities need no such check.
  if (text && name.starts_with('#')) {
    size_t position = 0;
    if (is_forbidden(next_char(*text, position))) return std::nullopt;
  }
  return text;
}

/// Unescapes an attribute value: the five entities and character references, nothing else.
std::optional<std::string> unescape_value(std::string_view raw) {
  std::string value;
  value.reserve(raw.size());
  // Each reference is resolved once and its result is not scanned again: "&amp;lt;" yields "&" and
  // then the plain text "lt;", so the value is "&lt;" and not "<".
  while (!raw.empty()) {
    const size_t amp = raw.find('&');
    value.append(raw.substr(0, amp));
    if (amp == raw.npos) break;
    const size_t semicolon = raw.find(';', amp);
    // A bare "&" without a later ";" makes the whole value invalid; the caller turns the empty
    // result into an error.
    if (semicolon == raw.npos) return std::nullopt;
    const auto resolved = resolve_reference(raw.substr(amp + 1, semicolon - amp - 1));
    if (!resolved) return std::nullopt;
    value += *resolved;
    raw.remove_prefix(semicolon + 1);
  }
  return value;
}

/// The attributes that follow a tag's name, strictly: name, "=", a quoted value, white space between.
std::vector<XmlAttribute> parse_attributes(std::string_view rest) {
  std::vector<XmlAttribute> attributes;
  while (!(rest = trim_start(rest, kSpace)).empty()) {
    const size_t equals = rest.find('=');
    const std::string_view name = trim_end(rest.substr(0, equals), kSpace);
    // The name is everything before the "=", so a missing value shows up as a name with a gap in
    // it: in `a b="1"` the name would be "a b", which is refused. Without any "=" the rest of the
    // tag is refused too.
    if (equals == rest.npos || name.empty() || name.find_first_of(" \t\n\r\"'<") != name.npos) {
      fail("XML 属性解析失败: malformed attribute near \"{}\"", first_chars(rest, 24));
    }
    rest = trim_start(rest.substr(equals + 1), kSpace);
    // The NUL stands for a value that is missing altogether; it is no quote, so the check below
    // fails without reading past the end.
    const char quote = rest.empty() ? '\0' : rest.front();
    // The search starts behind the opening quote and looks for the same kind, so the other kind
    // may appear inside the value.
    const size_t closing = quote == '"' || quote == '\'' ? rest.find(quote, 1) : rest.npos;
    if (closing == rest.npos) fail("XML 属性解析失败: attribute {} has no quoted value", text_of(name));
    // Names compare as the tree keeps them, so two that differ only in broken bytes are one name written twice.
    std::string kept = text_of(name);
    for (const XmlAttribute& earlier : attributes) {
      if (earlier.name == kept) fail("XML 属性解析失败: attribute {} is repeated", kept);
    }
    // Unescaping comes after the closing quote has been found; otherwise a "&quot;" in the value
    // would end it early.
    const auto value = unescape_value(rest.substr(1, closing - 1));
    if (!value) fail("XML 属性值转义失败: attribute {} has an unknown or malformed reference", kept);
    attributes.push_back({std::move(kept), text_of(*value)});
    rest.remove_prefix(closing + 1);
  }
  return attributes;
}

/// Reads "<?xml ...?>"; its faults are reported in the declaration's own words.
XmlDeclaration parse_declaration(std::string_view content) {
  // This pass checks the syntax and the order of the attributes; the values themselves are looked
  // up again below. Position 3 skips the word "xml", and a parse error becomes an empty result so
  // that the declaration can report its own message.
  const auto attributes = if_possible([&] { return parse_attributes(content.substr(3)); });
  if (!attributes) fail("XML 声明的属性无法读取");
  if (attributes->empty() || (*attributes)[0].name != "version") fail("XML 声明的第一个属性必须是 version");
  // The lookup is dereferenced without a test because the check above has established that
  // `version` is there.
  XmlDeclaration declaration{.version = std::string(*find_attribute(content.substr(3), "version"))};
  for (const char* name : {"encoding", "standalone"}) {
    if (const auto value = find_attribute(content.substr(3), name)) {
      (std::string_view(name) == "encoding" ? declaration.encoding : declaration.standalone) = text_of(*value);
    }
  }
  return declaration;
}

// The character after "xml" decides: "xml version=..." is a declaration, while "xml-stylesheet
// ..." is an ordinary instruction that goes into the tree.
bool is_declaration(std::string_view content) {
  return content.starts_with("xml") && (content.size() == 3 || is_ascii_space(content[3]));
}

// Assembles the tree from the bottom up. An element lives on the stack while it is open and moves
// into its parent when it closes, so no pointers between elements are needed. One builder serves
// one document, since finishing moves the root out.
class TreeBuilder {
 public:
  void start(std::string_view name, std::string_view attributes, bool is_empty) {
    XmlElement element{text_of(name), parse_attributes(attributes), {}};
    // An empty tag has no end event, so it goes to its parent at once and never enters the stack.
    if (is_empty) return attach(std::move(element));
    // The limit counts open elements. It also bounds the recursion of the functions that later
    // write or search the parsed tree.
    if (open_.size() >= kMaxXmlDepth) fail("XML 解析错误: elements nest deeper than {} levels", kMaxXmlDepth);
    open_.push_back(std::move(element));
  }

  // Needs an open element, as the stack is not tested here. The element is moved out before the
  // pop, which would otherwise destroy it.
  void end() {
    XmlElement element = std::move(open_.back());
    open_.pop_back();
    attach(std::move(element));
  }

  void text(std::string_view piece) {
    // Text outside the root, such as the line break after the declaration, has no parent and is
    // dropped.
    if (open_.empty()) return;
    auto& children = open_.back().children;
    if (!children.empty()) {
      // Neighbouring pieces are joined, because a reference splits the reader's text: "a&amp;b"
      // arrives as three events and becomes the single node "a&b". An element, comment or CDATA
      // section in between starts a new node.
      if (auto* last = std::get_if<XmlText>(&children.back().value)) return void(last->text += piece);
    }
    children.push_back({XmlText{std::string(piece)}});
  }

  template <class Node>
  void add(std::string_view content) {
    // Comments and instructions before or after the root are dropped, so they do not come back
    // when the document is written.
    if (!open_.empty()) open_.back().children.push_back({Node{text_of(content)}});
  }

  XmlDocument finish(std::optional<XmlDeclaration> declaration) {
    // The root is set when its element closes, so a document whose outermost element is still open
    // also ends here.
    if (!root_) fail("XML 文档缺少根元素");
    return {std::move(declaration), std::move(*root_)};
  }

 private:
  void attach(XmlElement element) {
    if (!open_.empty()) {
      // With a parent open, the finished element becomes its newest child, which keeps the
      // children in document order.
      open_.back().children.push_back({std::move(element)});
    } else if (!root_) {
      root_ = std::move(element);
    }
  }

  std::vector<XmlElement> open_;
  std::optional<XmlElement> root_;
};

void add_reference(TreeBuilder& tree, std::string_view name) {
  // Character references and named ones fail differently: a number that gives no permitted
  // character is an error, while an unknown name is kept as text.
  if (name.starts_with('#')) {
    const auto character = resolve_reference(name);
    if (!character) fail("XML 字符实体解析失败: &{}; is no allowed character", text_of(name));
    return tree.text(*character);
  }
  if (!is_valid_utf8(name)) fail("XML 实体名解码失败: the entity name is not UTF-8");
  // An entity that no document type here defines stays as it was written.
  const auto known = resolve_xml_reference(name);
  tree.text(known ? *known : fmt::format("&{};", name));
}

/// Most text needs no sanitising, and is then written without a copy.
bool needs_sanitizing(std::string_view text) {
  for (size_t at = 0; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') return true;
    // U+FFFE and U+FFFF are the byte sequences EF BF BE and EF BF BF. When EF is the last byte,
    // `substr` starts exactly at the end and gives an empty view, which matches neither.
    if (byte == 0xEF && (text.substr(at + 1, 2) == "\xBF\xBE" || text.substr(at + 1, 2) == "\xBF\xBF")) return true;
  }
  return false;
}

// Serves text and attribute values alike, which is why both kinds of quote are escaped even where
// plain text would not need it.
void write_escaped(std::string_view text, std::string& out) {
  const bool dirty = needs_sanitizing(text);
  const std::string copy = dirty ? sanitize_xml_text(text) : std::string();
  // This view may point into `copy`, so `copy` has to stay alive until the last append.
  const std::string_view clean = dirty ? std::string_view(copy) : text;
  size_t from = 0;
  for (size_t at = 0; at < clean.size(); ++at) {
    std::string_view entity;
    switch (clean[at]) {
      case '&':
        entity = "&amp;";
        break;
      case '<':
        entity = "&lt;";
        break;
      case '>':
        entity = "&gt;";
        break;
      case '"':
        entity = "&quot;";
        break;
      case '\'':
        entity = "&apos;";
        break;
      default:
        continue;
    }
    // Unescaped stretches are copied in one go. For "a<b" this appends "a" and "&lt;" and sets
    // `from` to 2, and the append after the loop adds "b".
    out.append(clean.substr(from, at - from)).append(entity);
    from = at + 1;
  }
  out.append(clean.substr(from));
}

void write_node(const XmlNode& node, std::string& out) {
  std::visit(
      [&](const auto& value) {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, XmlElement>) {
          write_xml_element(value, out);
        } else if constexpr (std::is_same_v<T, XmlText>) {
          write_escaped(value.text, out);
        } else if constexpr (std::is_same_v<T, XmlCData>) {
          // References are not recognised inside CDATA, so escaping would change the content;
          // characters that XML forbids are still removed.
          out.append("<![CDATA[").append(sanitize_xml_text(value.text)).append("]]>");
        } else if constexpr (std::is_same_v<T, XmlComment>) {
          out.append("<!--");
          write_escaped(value.text, out);
          out.append("-->");
        } else {
          out.append("<?").append(sanitize_xml_text(value.text)).append("?>");
        }
      },
      node.value);
}

}  // namespace

// The first error ends the parse with an exception, so a caller gets a whole tree or none.
XmlDocument parse_xml_document(std::string_view text) {
  XmlReader reader(text);
  TreeBuilder tree;
  std::optional<XmlDeclaration> declaration;
  while (const auto event = reader.next()) {
    switch (event->kind) {
      case Kind::error:
        fail("XML 解析错误: {}", event->text);
      case Kind::start:
        tree.start(event->name, event->text, false);
        break;
      case Kind::empty:
        tree.start(event->name, event->text, true);
        break;
      case Kind::end:
        tree.end();
        break;
      case Kind::text:
        // Checked strictly, since a repair here would silently alter the words of the document.
        if (!is_valid_utf8(event->text)) fail("XML 文本解码失败: the text is not UTF-8");
        tree.text(event->text);
        break;
      case Kind::reference:
        add_reference(tree, event->name);
        break;
      case Kind::cdata:
        tree.add<XmlCData>(event->text);
        break;
      case Kind::comment:
        tree.add<XmlComment>(event->text);
        break;
      case Kind::instruction:
        // The reader reports the declaration as an instruction. It is kept beside the tree,
        // because the writer has to put it before the root.
        if (is_declaration(event->text)) {
          declaration = parse_declaration(event->text);
        } else {
          tree.add<XmlInstruction>(event->text);
        }
        break;
      // A document type is skipped and leaves no node, so entities it declares stay unknown and it
      // is absent from written output.
      case Kind::doctype:
        break;
    }
  }
  return tree.finish(std::move(declaration));
}

// Drops forbidden characters without putting anything in their place; the bytes of the others are
// copied unchanged.
std::string sanitize_xml_text(std::string_view text) {
  std::string clean;
  clean.reserve(text.size());
  for (size_t position = 0; position < text.size();) {
    const size_t start = position;
    const char32_t c = next_char(text, position);
    if (!is_forbidden(c)) clean.append(text.substr(start, position - start));
  }
  return clean;
}

std::string write_xml_document(const XmlDocument& document) {
  std::string out;
  if (const auto& declaration = document.declaration) {
    out.append("<?xml version=\"").append(declaration->version).append("\"");
    if (declaration->encoding) out.append(" encoding=\"").append(*declaration->encoding).append("\"");
    if (declaration->standalone) out.append(" standalone=\"").append(*declaration->standalone).append("\"");
    out.append("?>");
  } else {
    // A document that came without a declaration is given this one.
    out.append(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)");
  }
  write_xml_element(document.root, out);
  return out;
}

// Appends to `out`, so nested elements share one buffer. Names are written as they stand and
// attribute values are escaped, so a caller that builds elements must supply valid names.
void write_xml_element(const XmlElement& element, std::string& out) {
  out.append("<").append(element.name);
  for (const XmlAttribute& attribute : element.attributes) {
    out.append(" ").append(attribute.name).append("=\"");
    write_escaped(attribute.value, out);
    out.append("\"");
  }
  // An element without children takes the short form, even if it was read as a separate start and
  // end tag.
  if (element.children.empty()) return void(out.append("/>"));
  out.append(">");
  for (const XmlNode& child : element.children) write_node(child, out);
  out.append("</").append(element.name).append(">");
}

// "w:body" gives "body", and a name without a prefix comes back whole. The result is a view into
// the argument and must not outlive it.
std::string_view xml_local_name(std::string_view name) {
  if (const size_t colon = name.rfind(':'); colon != name.npos) return name.substr(colon + 1);
  if (const size_t brace = name.rfind('}'); brace != name.npos) return name.substr(brace + 1);
  return name;
}

bool has_local_name(const XmlElement& element, std::string_view local) { return xml_local_name(element.name) == local; }

// Looks at direct children and returns the first match, or null; deeper elements are not searched.
const XmlElement* xml_find_child(const XmlElement& element, std::string_view local) {
  for (const XmlNode& child : element.children) {
    if (const XmlElement* inner = child.element(); inner && has_local_name(*inner, local)) return inner;
  }
  return nullptr;
}

XmlElement* xml_find_child(XmlElement& element, std::string_view local) {
  // Casting the const away is sound because the element was passed in as mutable.
  return const_cast<XmlElement*>(xml_find_child(std::as_const(element), local));
}

const XmlElement& require_body_element(const XmlElement* body) {
  if (!body) fail("DOCX 缺少 w:body");
  return *body;
}

// The exact name is tried over the whole list before the local name. With `w:id` and `r:id`
// present, "r:id" finds the second, while plain "id" matches neither exactly and takes whichever
// comes first. The view points into the element and ends with a change to that attribute.
std::optional<std::string_view> xml_get_attr(const XmlElement& element, std::string_view name) {
  for (const XmlAttribute& attribute : element.attributes) {
    if (attribute.name == name) return attribute.value;
  }
  const std::string_view local = xml_local_name(name);
  for (const XmlAttribute& attribute : element.attributes) {
    if (xml_local_name(attribute.name) == local) return attribute.value;
  }
  return std::nullopt;
}

// Compares the full name, unlike the getter: an existing `val` is left alone when `w:val` is set,
// and a new attribute is appended. The getter then finds it, since it tries the exact name first.
void xml_set_attr(XmlElement& element, std::string_view name, std::string value) {
  for (XmlAttribute& attribute : element.attributes) {
    if (attribute.name == name) return void(attribute.value = std::move(value));
  }
  element.attributes.push_back({std::string(name), std::move(value)});
}

XmlElement xml_element_new(std::string name) { return {std::move(name), {}, {}}; }

XmlElement xml_element_with_attrs(std::string name, std::vector<XmlAttribute> attributes) {
  return {std::move(name), std::move(attributes), {}};
}

void xml_push_text(XmlElement& element, std::string text) { element.children.push_back({XmlText{std::move(text)}}); }

// Joins text and CDATA at any depth in document order, with no separator and no trimming. Comments
// and instructions add nothing.
std::string xml_inner_text(const XmlElement& element) {
  std::string text;
  const auto collect = [&](const auto& self, const XmlElement& at) -> void {
    for (const XmlNode& child : at.children) {
      if (const auto* piece = std::get_if<XmlText>(&child.value)) text += piece->text;
      if (const auto* piece = std::get_if<XmlCData>(&child.value)) text += piece->text;
      if (const XmlElement* inner = child.element()) self(self, *inner);
    }
  };
  collect(collect, element);
  return text;
}

bool has_element_named(const XmlElement& element, std::string_view local) {
  // The element itself counts as a match, not just its descendants.
  if (has_local_name(element, local)) return true;
  for (const XmlNode& child : element.children) {
    if (const XmlElement* inner = child.element(); inner && has_element_named(*inner, local)) return true;
  }
  return false;
}

bool is_switch_on(const XmlElement& element) {
  const auto value = xml_get_attr(element, "val");
  // Presence alone turns a switch on: `<w:b/>` is on, and so is a value of "1". Off takes an
  // explicit "false" or "off" in any letter case, or "0".
  return !value ||
         !(equals_ignore_ascii_case(*value, "false") || equals_ignore_ascii_case(*value, "off") || *value == "0");
}

}  // namespace orvanta::docx
