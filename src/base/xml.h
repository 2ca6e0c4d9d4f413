// A pull reader for XML. It copies nothing, resolves no namespace and loads no document type, so an entity can neither
// reach outside nor multiply. References are events of their own, and reading may go on after an error; the whole
// document is read in linear time either way.
//
//   XmlReader reader(text);
//   while (const auto event = reader.next()) { if (event->kind == XmlEvent::Kind::start) ... }
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta {

/// Its views point into the document.
struct XmlEvent {
  enum class Kind {
    start,
    end,
    empty,  ///< A tag that ends with "/>".
    text,
    cdata,
    reference,
    comment,
    instruction,  ///< The XML declaration is one.
    doctype,
    error,
  };

  Kind kind;
  /// Of an element as written, prefix included; of a reference what stands between "&" and ";".
  std::string_view name;
  /// The attributes of a tag, the reason for an error, otherwise the content.
  std::string_view text;
};

struct XmlOptions {
  /// Otherwise an end tag is reported whatever its name.
  bool match_end_tags = true;
};

class XmlReader {
 public:
  explicit XmlReader(std::string_view document, XmlOptions options = {});

  /// Nothing at the end of the document, even when elements are still open.
  std::optional<XmlEvent> next();

 private:
  std::string_view take(size_t length);
  XmlEvent read_reference();
  XmlEvent read_enclosed(XmlEvent::Kind kind, std::string_view opening, std::string_view closing);
  XmlEvent read_doctype();
  XmlEvent read_end_tag();
  XmlEvent read_start_tag();

  std::string_view rest_;
  XmlOptions options_;
  std::vector<std::string_view> open_;
};

/// The text of a character reference ("#x2212") or of one of the five predefined entities ("amp").
std::optional<std::string> resolve_xml_reference(std::string_view name);

/// The raw value of the first attribute of that name in the text that follows a tag's name. Tolerant enough for HTML:
/// values may be unquoted or missing, and the tag ends at the first ">" outside quotes.
std::optional<std::string_view> find_attribute(std::string_view attributes, std::string_view name);

/// The text with "&", "<", ">" and both quotes as references, fit for element content and quoted attributes alike.
std::string escape_xml_text(std::string_view text);

}  // namespace orvanta
