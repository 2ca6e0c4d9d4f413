// Packs folders of WordprocessingML parts into one Word package with the application's own ZIP writer, so that the
// Word templates we ship are built from sources we wrote. A part in a later folder replaces the part of the same name
// in an earlier one; every part must be well-formed XML.
//
//   orvanta-pack-docx ARCHIVE FOLDER...

#include <cstdio>
#include <map>

#include "base/error.h"
#include "base/files.h"
#include "base/walk.h"
#include "base/xml.h"
#include "base/zip.h"

namespace orvanta {
namespace {

constexpr std::string_view kContentTypes = "[Content_Types].xml";

void check_well_formed(const std::string& name, std::string_view text) {
  XmlReader reader(text);
  while (const auto event = reader.next()) {
    if (event->kind == XmlEvent::Kind::error) fail("{} is not well-formed: {}", name, event->text);
  }
}

std::map<std::string, std::string> collect_parts(const std::vector<Path>& folders) {
  std::map<std::string, std::string> parts;
  for (const Path& folder : folders) {
    walk(folder,
         [&](const WalkEntry& entry) {
           if (entry.kind != FileKind::file) return WalkStep::proceed;
           std::string text = read_text(entry.path);
           check_well_formed(entry.relative, text);
           parts[entry.relative] = std::move(text);
           return WalkStep::proceed;
         },
         {.fail_on_unreadable = true});
  }
  if (!parts.contains(std::string(kContentTypes))) fail("no {} among the parts", kContentTypes);
  return parts;
}

/// The content types come first, where readers that stream a package look for them.
std::string pack(std::map<std::string, std::string> parts) {
  ZipWriter writer;
  const auto types = parts.extract(std::string(kContentTypes));
  writer.add(types.key(), std::move(types.mapped()));
  for (auto& [name, text] : parts) writer.add(name, std::move(text));
  return writer.finish();
}

}  // namespace
}  // namespace orvanta

int main(int argc, char** argv) try {
  using namespace orvanta;
  if (argc < 3) fail("usage: orvanta-pack-docx ARCHIVE FOLDER...");
  write_bytes(argv[1], pack(collect_parts({argv + 2, argv + argc})));
  return 0;
} catch (const std::exception& error) {
  std::fprintf(stderr, "orvanta-pack-docx: %s\n", error.what());
  return 1;
}
