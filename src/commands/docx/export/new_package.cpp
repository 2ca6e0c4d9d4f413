/*
 * Builds a complete DOCX package from an editor document, with no source file to start from. The
 * body is written first, because that step fills the ExportState from which the relationships, the
 * numbering instances and the media entries are then derived. The other parts are fixed or depend
 * only on the profile. Parts refer to each other by ids and names spelled out in several
 * functions, such as rId3 for the footer, so a change to one of them has to be made on both sides.
 */
#include "commands/docx/export/new_package.h"

#include <fmt/format.h>

#include <cmath>

#include "base/error.h"
#include "base/zip.h"
#include "commands/docx/export/block_writer.h"
#include "commands/docx/export/ooxml_names.h"
#include "commands/docx/export/profile.h"

namespace orvanta::docx {
namespace {

XmlElement element(std::string name, std::vector<XmlAttribute> attributes = {}, std::vector<XmlElement> children = {}) {
  XmlElement made = xml_element_with_attrs(std::move(name), std::move(attributes));
  for (XmlElement& child : children) made.children.push_back({std::move(child)});
  return made;
}

XmlElement valued(std::string name, std::string value) {
  return element(std::move(name), {{"w:val", std::move(value)}});
}

// Serialises a finished tree with the XML declaration that the package's XML parts share: version
// 1.0, UTF-8, standalone.
std::string part(XmlElement root) {
  XmlDocument document{.declaration = XmlDeclaration{"1.0", "UTF-8", "yes"}, .root = std::move(root)};
  return write_xml_document(document);
}

// A twip is a twentieth of a point, 1440 to the inch: 25.4 mm gives 1440 and 210 mm gives 11906
// after rounding.
std::string twips_of_mm(double millimetres) {
  const double value = millimetres / 25.4 * 1440;
  if (std::isnan(value)) return "0";
  // Converting a double outside the range of int64_t is undefined, so the value is clamped just
  // inside that range first. NaN would pass through the clamp and is dealt with above.
  return std::to_string(static_cast<int64_t>(std::clamp(std::round(value), -9.2e18, 9.2e18)));
}

XmlElement section_properties(const Json& profile) {
  const auto mm = [&](std::string_view key, double fallback) {
    return twips_of_mm(json_number_at(profile, {"page", key}, fallback));
  };
  XmlElement section = element("w:sectPr");
  const Json* shown = profile.find("page") ? profile["page"].find("showPageNumbers") : nullptr;
  // Only an explicit false removes the page number; a missing entry or a value of another type
  // keeps it. The footer part is written either way, and without this reference it is simply not
  // shown. rId3 must match the footer's entry in document_relationships.
  if (!(shown && shown->is_bool() && shown->as_bool() == false)) {
    section.children.push_back({element("w:footerReference", {{"w:type", "default"}, {"r:id", "rId3"}})});
  }
  section.children.push_back({element("w:pgSz", {{"w:w", mm("widthMm", 210)}, {"w:h", mm("heightMm", 297)}})});
  // Header and footer distances are fixed at 720 twips, half an inch, whatever the profile's
  // margins are.
  section.children.push_back({element("w:pgMar", {{"w:top", mm("topMm", 25.4)},
                                                  {"w:bottom", mm("bottomMm", 25.4)},
                                                  {"w:left", mm("leftMm", 25.4)},
                                                  {"w:right", mm("rightMm", 25.4)},
                                                  {"w:header", "720"},
                                                  {"w:footer", "720"},
                                                  {"w:gutter", "0"}})});
  return section;
}

// Writes the blocks in document order. As a side effect it collects links, pictures and the count
// of ordered lists in the state, so it has to run before the parts that read them.
std::string document_part(const Json& doc, const ExportContext& context, ExportState& state) {
  XmlElement body = element("w:body");
  for (const Json& block : doc["content"].items()) {
    for (XmlElement& written : write_body_block(block, context, state)) body.children.push_back({std::move(written)});
  }
  // The section properties of the last section must be the final child of w:body, after all the
  // blocks.
  body.children.push_back({section_properties(context.profile)});
  // The prefixes used in the body are declared once at the root. Stored equations and r:id
  // attributes depend on this, since they bring no declarations of their own from the writers.
  return part(element("w:document",
                      {{"xmlns:w", std::string(names::kWordMain)},
                       {"xmlns:m", std::string(names::kMath)},
                       {"xmlns:r", std::string(names::kDocumentRelationships)},
                       {"xmlns:wp", "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"},
                       {"xmlns:a", "http://schemas.openxmlformats.org/drawingml/2006/main"},
                       {"xmlns:pic", "http://schemas.openxmlformats.org/drawingml/2006/picture"}},
                      {std::move(body)}));
}

XmlElement fonts(const std::string& ascii, const std::string& east_asia) {
  return element("w:rFonts", {{"w:ascii", ascii}, {"w:hAnsi", ascii}, {"w:cs", ascii}, {"w:eastAsia", east_asia}});
}

// Font sizes are stored in half points, so the default of 10.5 pt becomes 21.
std::string half_points(const ExportContext& context) {
  return std::to_string(std::llround(json_number_at(context.profile, {"body", "sizePt"}, 10.5) * 2));
}

XmlElement style(std::string id, std::string name, std::vector<XmlElement> content) {
  XmlElement made =
      element("w:style", {{"w:type", "paragraph"}, {"w:styleId", std::move(id)}}, {valued("w:name", std::move(name))});
  for (XmlElement& child : content) made.children.push_back({std::move(child)});
  return made;
}

// Only Normal carries fonts, size and colour; the other styles are based on it and add at most an
// outline level.
std::string styles_part(const ExportContext& context) {
  const std::string size = half_points(context);
  XmlElement normal = style("Normal", "Normal",
                            {element("w:rPr", {},
                                     {fonts(context.ascii_body, context.east_asia_body), valued("w:color", "000000"),
                                      valued("w:sz", size), valued("w:szCs", size)})});
  // Makes Normal the style of every paragraph that names none.
  normal.attributes.push_back({"w:default", "1"});
  XmlElement styles = element("w:styles", {{"xmlns:w", std::string(names::kWordMain)}}, {std::move(normal)});
  const auto add = [&](std::string id, std::string name, std::optional<int> outline) {
    std::vector<XmlElement> content = {valued("w:basedOn", "Normal")};
    if (outline) content.push_back(element("w:pPr", {}, {valued("w:outlineLvl", std::to_string(*outline))}));
    styles.children.push_back({style(std::move(id), std::move(name), std::move(content))});
  };
  add("Title", "Title", std::nullopt);
  add("Subtitle", "Subtitle", std::nullopt);
  // Outline levels count from 0, so Heading1 gets 0 and Heading4 gets 3. This is what lets the
  // headings appear in the navigation pane and in a table of contents.
  for (int level = 1; level <= 4; ++level)
    add(fmt::format("Heading{}", level), fmt::format("heading {}", level), level - 1);
  add("ListBullet", "List Bullet", std::nullopt);
  add("ListNumber", "List Number", std::nullopt);
  add("Quote", "Quote", std::nullopt);
  add("Caption", "Caption", std::nullopt);
  return part(std::move(styles));
}

// Defines a single level, 0, that starts at 1. Its text is indented by 420 twips with the marker
// hanging 240 back, so the marker begins at 180.
XmlElement abstract_list(std::string id, std::string format, std::string text) {
  return element("w:abstractNum", {{"w:abstractNumId", std::move(id)}},
                 {element("w:lvl", {{"w:ilvl", "0"}},
                          {valued("w:start", "1"), valued("w:numFmt", std::move(format)),
                           valued("w:lvlText", std::move(text)), valued("w:lvlJc", "left"),
                           element("w:pPr", {}, {element("w:ind", {{"w:left", "420"}, {"w:hanging", "240"}})})})});
}

std::string numbering_part(const ExportState& state) {
  // The two list definitions come first because the schema wants each w:abstractNum ahead of the
  // w:num elements.
  XmlElement numbering = element("w:numbering", {{"xmlns:w", std::string(names::kWordMain)}},
                                 {abstract_list("1", "bullet", "\u2022"), abstract_list("2", "decimal", "%1.")});
  numbering.children.push_back({element("w:num", {{"w:numId", "1"}}, {valued("w:abstractNumId", "1")})});
  numbering.children.push_back({element("w:num", {{"w:numId", "2"}}, {valued("w:abstractNumId", "2")})});
  // Ordered lists were given the ids 2, 3, 4 and so on by write_body_block. Id 2 is defined above,
  // so three lists need 3 and 4 here, and with none or one the loop does not run. These instances
  // share the decimal definition; without the start override a later list would continue the count
  // of the one before.
  for (uint64_t id = 3; id < 2 + state.ordered_lists; ++id) {
    numbering.children.push_back(
        {element("w:num", {{"w:numId", std::to_string(id)}},
                 {valued("w:abstractNumId", "2"),
                  element("w:lvlOverride", {{"w:ilvl", "0"}}, {valued("w:startOverride", "1")})})});
  }
  return part(std::move(numbering));
}

std::string footer_part(const ExportContext& context) {
  XmlElement text = element("w:t");
  // The stored result of the PAGE field, shown until the application works out the real page
  // number.
  xml_push_text(text, "1");
  XmlElement run = element("w:r", {},
                           {element("w:rPr", {},
                                    {fonts(context.ascii_body, "SimSun"), valued("w:sz", "18"), valued("w:szCs", "18"),
                                     valued("w:color", "000000")}),
                            std::move(text)});
  XmlElement paragraph = element(
      "w:p", {},
      {element("w:pPr", {}, {valued("w:jc", "center"), element("w:spacing", {{"w:before", "0"}, {"w:after", "0"}})}),
       element("w:fldSimple", {{"w:instr", "PAGE"}}, {std::move(run)})});
  return part(element("w:ftr", {{"xmlns:w", std::string(names::kWordMain)}}, {std::move(paragraph)}));
}

XmlElement relationship(std::string id, std::string type, std::string target) {
  return element("Relationship", {{"Id", std::move(id)}, {"Type", std::move(type)}, {"Target", std::move(target)}});
}

// The ids rId1 to rId3 are fixed. Added relationships start at rId11, because the counter in
// ExportState begins at 10 and is raised before use, so the two groups cannot collide.
std::string document_relationships(const ExportState& state) {
  const std::string types(names::kRelationshipType);
  XmlElement root = element(
      "Relationships", {{"xmlns", std::string(names::kPackageRelationships)}},
      {relationship("rId1", types + "styles", "styles.xml"), relationship("rId2", types + "numbering", "numbering.xml"),
       relationship("rId3", types + "footer", "footer1.xml")});
  for (const ExportRelationship& added : state.relationships) {
    XmlElement made = relationship(added.id, added.type, added.target);
    // Without this mode the address of a link would be taken for the path of a part inside the
    // package. Pictures are such parts and go without it.
    if (added.external) made.attributes.push_back({"TargetMode", "External"});
    root.children.push_back({std::move(made)});
  }
  return part(std::move(root));
}

// Declares types by extension, with an override for each part that needs a more specific one than
// plain XML. The three picture types are listed whether used or not and cover what decode_picture
// accepts; a further picture kind needs an entry here too.
std::string content_types() {
  XmlElement types = element("Types", {{"xmlns", std::string(names::kContentTypes)}});
  for (const auto& [extension, type] : std::initializer_list<std::pair<const char*, const char*>>{
           {"rels", "application/vnd.openxmlformats-package.relationships+xml"},
           {"xml", "application/xml"},
           {"png", "image/png"},
           {"jpg", "image/jpeg"},
           {"gif", "image/gif"}}) {
    types.children.push_back({element("Default", {{"Extension", extension}, {"ContentType", type}})});
  }
  const std::string main = "application/vnd.openxmlformats-officedocument.wordprocessingml.";
  for (const auto& [name, type] :
       std::initializer_list<std::pair<const char*, const char*>>{{"/word/document.xml", "document.main+xml"},
                                                                  {"/word/styles.xml", "styles+xml"},
                                                                  {"/word/numbering.xml", "numbering+xml"},
                                                                  {"/word/footer1.xml", "footer+xml"}}) {
    types.children.push_back({element("Override", {{"PartName", name}, {"ContentType", main + type}})});
  }
  return part(std::move(types));
}

// The entry point of the package: readers follow this relationship to the main document. Its rId1
// does not clash with the one in document_relationships, as ids are local to each relationships
// file.
std::string package_relationships() {
  return part(
      element("Relationships", {{"xmlns", std::string(names::kPackageRelationships)}},
              {relationship("rId1", std::string(names::kRelationshipType) + "officeDocument", "word/document.xml")}));
}

// Puts the entry's name in front of the error when adding it fails, so the message tells which
// part was affected.
void add_entry(ZipWriter& writer, const std::string& name, std::string bytes) {
  attempt(fmt::format("创建 DOCX ZIP 条目 {} 失败: ", name), [&] { writer.add(name, std::move(bytes)); });
}

}  // namespace

std::string build_new_docx(const Json& doc, const Json& profile) {
  const ExportContext context = make_export_context(profile);
  // A new package has its own numbering part, so lists may refer to the instances defined there.
  ExportState state{.writes_numbering = true};
  // Must come before document_relationships and numbering_part, which read what this call leaves
  // in the state.
  std::string document = document_part(doc, context, state);
  ZipWriter writer;
  add_entry(writer, "[Content_Types].xml", content_types());
  add_entry(writer, "_rels/.rels", package_relationships());
  add_entry(writer, "word/_rels/document.xml.rels", document_relationships(state));
  add_entry(writer, "word/styles.xml", styles_part(context));
  add_entry(writer, "word/numbering.xml", numbering_part(state));
  add_entry(writer, "word/footer1.xml", footer_part(context));
  add_entry(writer, "word/document.xml", std::move(document));
  // The bytes are moved out entry by entry, so the state's media must not be read after this loop.
  for (MediaFile& media : state.media) add_entry(writer, media.path, std::move(media.bytes));
  return attempt("封装 DOCX ZIP 失败: ", [&] { return writer.finish(); });
}

}  // namespace orvanta::docx
