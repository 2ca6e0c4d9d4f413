// The one in-memory form of an OOXML part: a small owned tree that keeps names with their prefixes, attributes in
// order and every kind of child, so that a part read and written back comes out as it went in, byte for byte, save
// entities that come back as plain characters. Nothing resolves namespaces; lookups compare local names. The parser
// loads no document type and refuses a tree deeper than `kMaxXmlDepth`, so every walker here may recurse.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace orvanta::docx {

inline constexpr size_t kMaxXmlDepth = 256;

struct XmlNode;

struct XmlAttribute {
  /// As written, prefix included; a namespace declaration is an ordinary attribute.
  std::string name;
  /// Unescaped.
  std::string value;
};

struct XmlElement {
  std::string name;
  std::vector<XmlAttribute> attributes;
  std::vector<XmlNode> children;
};

struct XmlText {
  std::string text;
};
struct XmlCData {
  std::string text;
};
struct XmlComment {
  std::string text;
};
/// Everything between "<?" and "?>".
struct XmlInstruction {
  std::string text;
};

struct XmlNode {
  std::variant<XmlElement, XmlText, XmlCData, XmlComment, XmlInstruction> value;

  const XmlElement* element() const { return std::get_if<XmlElement>(&value); }
  XmlElement* element() { return std::get_if<XmlElement>(&value); }
};

/// Values as written, not unescaped.
struct XmlDeclaration {
  std::string version;
  std::optional<std::string> encoding;
  std::optional<std::string> standalone;
};

struct XmlDocument {
  std::optional<XmlDeclaration> declaration;
  XmlElement root;
};

/// Throws `Error` with the message of the first fault. A leading byte-order mark is skipped.
XmlDocument parse_xml_document(std::string_view text);

/// The declaration (a standard one when the document has none) and the root, with nothing added between.
std::string write_xml_document(const XmlDocument& document);
/// One element and its subtree, no declaration.
void write_xml_element(const XmlElement& element, std::string& out);

/// Drops the characters that XML 1.0 forbids; tab, line feed and carriage return stay.
std::string sanitize_xml_text(std::string_view text);

/// After the last ":", else after the last "}", else the whole name.
std::string_view xml_local_name(std::string_view name);
bool has_local_name(const XmlElement& element, std::string_view local);

/// The first child element of that local name.
const XmlElement* xml_find_child(const XmlElement& element, std::string_view local);
XmlElement* xml_find_child(XmlElement& element, std::string_view local);
/// The body of a main document part, or the message that it has none.
const XmlElement& require_body_element(const XmlElement* body);

/// The first attribute of exactly that name, else the first whose local name matches the name's local name.
std::optional<std::string_view> xml_get_attr(const XmlElement& element, std::string_view name);
/// Replaces the value of the attribute of exactly that name in its place, or appends a new one.
void xml_set_attr(XmlElement& element, std::string_view name, std::string value);

XmlElement xml_element_new(std::string name);
XmlElement xml_element_with_attrs(std::string name, std::vector<XmlAttribute> attributes);
/// Appends a new text node, never merging it with one before.
void xml_push_text(XmlElement& element, std::string text);

/// All text and CDATA below the element, in document order.
std::string xml_inner_text(const XmlElement& element);

/// Calls `visit` on the element and every element below it, parent before children.
template <class Visit>
void for_each_element(const XmlElement& element, const Visit& visit) {
  visit(element);
  for (const XmlNode& child : element.children) {
    if (const XmlElement* inner = child.element()) for_each_element(*inner, visit);
  }
}

/// Whether the element or one below it has that local name.
bool has_element_named(const XmlElement& element, std::string_view local);

/// True unless the switch's "val" is "false", "off" (any case) or exactly "0"; an absent value is on.
bool is_switch_on(const XmlElement& element);

}  // namespace orvanta::docx
