/*
 * Builds Word packages in memory, or takes embedded ones, and passes them to the app as base64
 * under `docxBase64`. `docx_of` wraps the body through `document_xml` and zips it with the extra
 * parts; the bytes then go to `call_with_package` where a reply is expected, or to
 * `error_with_package` where a failure is. `types_in` sums up the tree that comes back.
 */
#include "docx_fixture.h"

#include "base/crypto.h"
#include "base/error.h"
#include "base/zip.h"

namespace orvanta::test {

std::string document_xml(std::string_view body) {
  return fmt::format(
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
      R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )"
      R"(xmlns:m="http://schemas.openxmlformats.org/officeDocument/2006/math" )"
      R"(xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" )"
      R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><w:body>{}</w:body></w:document>)",
      body);
}

std::string docx_of(std::string_view body, const Parts& parts) {
  ZipWriter archive;
  archive.add("word/document.xml", document_xml(body));
  // Names and contents go in as given, so a test can pass malformed XML on purpose.
  for (const auto& [name, content] : parts) archive.add(name, content);
  return archive.finish();
}

std::string fixture(std::string_view path) {
  const auto content = find_embedded(docx_fixtures(), path);
  if (!content) fail("no fixture {}", path);
  return std::string(*content);
}

Json call_with_package(TestApp& app, std::string_view command, std::string_view package) {
  return app.call(command, {{"docxBase64", base64_encode(package)}});
}

std::string error_with_package(TestApp& app, std::string_view command, std::string_view package) {
  return app.error(command, {{"docxBase64", base64_encode(package)}});
}

std::map<std::string, size_t> types_in(const Json& tree) {
  std::map<std::string, size_t> types;
  // A lambda cannot name itself, so it receives itself as `self`. Text nodes have no `content`, so
  // the walk needs a missing key to read as a value without items.
  const auto walk = [&](const auto& self, const Json& value) -> void {
    if (value.is_object() && value["type"].is_string()) ++types[value["type"].text()];
    for (const Json& item : value["content"].items()) self(self, item);
    for (const Json& item : value["marks"].items()) self(self, item);
  };
  walk(walk, tree);
  return types;
}

}  // namespace orvanta::test
