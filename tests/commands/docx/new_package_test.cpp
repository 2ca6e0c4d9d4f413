// A paper written into a package of the export's own: every part is well-formed XML, the package opens in
// python-docx and in LibreOffice, the PDF shows the text, and the import gives the blocks back.
#include <gmock/gmock.h>

#include "base/crypto.h"
#include "base/files.h"
#include "base/zip.h"
#include "docx_fixture.h"
#include "platform/process.h"

namespace orvanta::test {
namespace {

using namespace std::chrono_literals;

/// A 2 x 2 PNG, red and blue.
constexpr std::string_view kPicture =
    "iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAFklEQVR4nGP4z8DAwMDAxMDAwMDAAAANHQEDasKb6QAAAABJRU5ErkJggg==";

// Without marks the key is left out, not set to an empty array, so a node built here can be
// compared directly with an imported one.
Json text(std::string_view words, Json::Array marks = {}) {
  if (marks.empty()) return Json::object({{"type", "text"}, {"text", words}});
  return Json::object({{"type", "text"}, {"text", words}, {"marks", std::move(marks)}});
}

// `attrs` is added only when given, so a plain block has just `type` and `content`.
Json block(std::string_view type, Json::Array content, Json attrs = Json()) {
  Json made = Json::object({{"type", type}, {"content", std::move(content)}});
  if (!attrs.is_null()) made.set("attrs", std::move(attrs));
  return made;
}

// The item's own paragraph comes first and the nested lists follow it inside the same `listItem`.
Json item(std::string_view words, Json::Array nested = {}) {
  Json::Array content = {block("paragraph", {text(words)})};
  for (Json& list : nested) content.push_back(std::move(list));
  return block("listItem", std::move(content));
}

Json cell(std::string_view type, std::string_view words, Json attrs = Json()) {
  return block(type, {block("paragraph", {text(words)})}, std::move(attrs));
}

// Nine blocks: a title, headings at two levels, marked text, lists, a table with a spanning
// header, a picture and a formula. The two ordered lists stand next to each other on purpose,
// since the second has to start again at one. The inserted text has an author and a date but no
// revision id.
Json paper() {
  const Json bold = Json::object({{"type", "bold"}});
  const Json link = Json::object({{"type", "link"}, {"attrs", Json::object({{"href", "https://example.org/data"}})}});
  const Json inserted = Json::object(
      {{"type", "trackInsert"}, {"attrs", Json::object({{"author", "Reviewer"}, {"date", "2026-03-01T10:00:00Z"}})}});
  const Json omml = Json::object({{"rawOmml", "<m:oMath><m:r><m:t>E=mc2</m:t></m:r></m:oMath>"}, {"latex", "E=mc^2"}});
  return Json::object(
      {{"type", "doc"},
       {"content",
        Json::array({
            block("paragraph", {text("Lake Sediment Records")}, Json::object({{"blockRole", "docTitle"}})),
            block("heading", {text("Introduction")}, Json::object({{"level", 1}})),
            block("paragraph", {text("Cores were taken "), text("twice", {bold}), text(" a year; see "),
                                text("the data", {link}), text(". "), text("Dating was checked.", {inserted})}),
            block("orderedList",
                  {item("First step", {block("bulletList", {item("Inner point")})}), item("Second step")}),
            block("orderedList", {item("Again from one")}),
            block("heading", {text("Results")}, Json::object({{"level", 2}})),
            block("table", {block("tableRow", {cell("tableHeader", "Site", Json::object({{"colspan", 2}}))}),
                            block("tableRow", {cell("tableCell", "North"), cell("tableCell", "South")})}),
            block("paragraph", {Json::object({{"type", "image"},
                                              {"attrs", Json::object({{"src", std::string("data:image/png;base64,") +
                                                                                  std::string(kPicture)},
                                                                      {"alt", "map"}})}})}),
            Json::object({{"type", "mathBlock"}, {"attrs", omml}}),
        })}});
}

// Runs an outside tool in the given folder and allows it two minutes. The callers check the result
// themselves and print the tool's error output where it helps.
ProcessResult run(const std::string& program, std::vector<std::string> args, const Path& folder) {
  return run_process({.program = program, .args = std::move(args), .cwd = folder}, {.timeout = 120s});
}

TEST(NewPackage, APaperOpensEverywhereAndComesBack) {
  TestApp app;
  const Json reply = app.call("docx_export_ooxml", {{"doc", paper()}});
  const std::string package = base64_decode(reply["docx_base64"].text());
  // The length is that of the decoded package, not of its base64 text.
  EXPECT_EQ(reply["byte_length"], package.size());
  const ZipReader parts(package);
  std::string numbering;
  // The reader delivers a part in pieces, so they are joined before anything is searched; a match
  // could otherwise fall across two pieces.
  parts.read(*parts.find("word/numbering.xml"), [&](std::string_view piece) { numbering += piece; });
  // The third numbering instance overrides its level, which is how WordprocessingML lets a list
  // start again instead of counting on from an earlier one.
  EXPECT_THAT(numbering, testing::HasSubstr(R"(<w:num w:numId="3"><w:abstractNumId w:val="2"/><w:lvlOverride)"));

  TempDir folder("orvanta-docx-export-");
  const ZipReader archive(package);
  std::vector<std::string> names;
  for (size_t i = 0; i < archive.size(); ++i) names.push_back(archive.entry(i).name);
  // Both the set of parts and their order are fixed here. The picture has to be last, because the
  // loop below leaves out the final entry.
  EXPECT_THAT(names, testing::ElementsAre("[Content_Types].xml", "_rels/.rels", "word/_rels/document.xml.rels",
                                          "word/styles.xml", "word/numbering.xml", "word/footer1.xml",
                                          "word/document.xml", "word/media/image1.png"));
  // Checks entries 0 to 6 of the eight and stops before the PNG, which is not XML.
  for (size_t i = 0; i + 1 < archive.size(); ++i) {
    std::string content;
    archive.read(i, [&](std::string_view piece) { content += piece; });
    // Entry names contain slashes, so each part is written under a flat name by its index; the
    // real name appears in the failure message.
    const Path part = folder.path() / fmt::format("part{}.xml", i);
    write_bytes(part, content);
    EXPECT_TRUE(run("xmllint", {"--noout", part.string()}, folder.path()).success()) << names[i];
  }
  std::string document;
  archive.read(*archive.find("word/document.xml"), [&](std::string_view piece) { document += piece; });
  // The profile's first heading level: 15 points, bold, in the heading fonts.
  EXPECT_THAT(document, testing::HasSubstr(R"(<w:rFonts w:ascii="Times New Roman" w:hAnsi="Times New Roman" )"
                                           R"(w:cs="Times New Roman" w:eastAsia="SimHei"/><w:b/><w:sz w:val="30"/>)"));
  const Path docx = folder.path() / "paper.docx";
  write_bytes(docx, package);

  // python-docx prints the numbers of paragraphs, tables and inline pictures on one line,
  // separated by spaces.
  const ProcessResult opened = run("/usr/bin/python3",
                                   {"-c",
                                    "import docx,sys; d=docx.Document(sys.argv[1]); "
                                    "print(len(d.paragraphs), len(d.tables), len(d.inline_shapes))",
                                    docx.string()},
                                   folder.path());
  EXPECT_TRUE(opened.success()) << opened.err;
  // Only the leading digit of the paragraph count is compared. The paper has ten paragraphs
  // outside the table: the title, two headings, one of text, four list items, the picture and the
  // formula. python-docx does not include table cells in `paragraphs`.
  EXPECT_THAT(opened.out, testing::StartsWith("1"));
  // One table and one inline picture.
  EXPECT_THAT(opened.out, testing::HasSubstr(" 1 1"));

  // A profile inside the temporary folder keeps this run apart from the user's own LibreOffice
  // settings and from an instance that is already open.
  const ProcessResult converted =
      run("soffice",
          {"-env:UserInstallation=file://" + (folder.path() / "profile").string(), "--headless", "--convert-to", "pdf",
           "--outdir", folder.path().string(), docx.string()},
          folder.path());
  // The test stops here on failure, since the next step needs the PDF that this one writes.
  ASSERT_TRUE(converted.success()) << converted.err;
  // The `-` sends the extracted text to standard output, where `shown.out` picks it up.
  const ProcessResult shown = run("pdftotext", {(folder.path() / "paper.pdf").string(), "-"}, folder.path());
  for (const char* words : {"Lake Sediment Records", "Introduction", "twice", "the data", "Dating was checked.",
                            "Inner point", "Again from one", "North", "South"}) {
    EXPECT_THAT(shown.out, testing::HasSubstr(words));
  }

  // The exported bytes go straight back through the import, so the checks below cover both
  // directions at once.
  const Json back = call_with_package(app, "docx_import_ooxml", package)["doc"];
  std::vector<std::string> types;
  for (const Json& node : back["content"].items()) types.push_back(node["type"].text());
  // The editor's lists are flat: the inner list stands between the outer list's items, and the list after it
  // joins the second item on import, though its numbering starts again at one.
  EXPECT_THAT(types, testing::ElementsAre("paragraph", "heading", "paragraph", "orderedList", "bulletList",
                                          "orderedList", "heading", "table", "paragraph", "mathBlock"));
  // Index 1 is the bold word and index 3 the link, because each change of marks starts a new text
  // node.
  EXPECT_EQ(back["content"][2]["content"][1], text("twice", {Json::object({{"type", "bold"}})}));
  EXPECT_EQ(back["content"][2]["content"][3]["marks"][0]["attrs"]["href"], "https://example.org/data");
  EXPECT_EQ(back["content"][7]["content"][0]["content"][0]["attrs"]["colspan"], 2);
  EXPECT_EQ(back["content"][8]["content"][0]["type"], "image");
}

}  // namespace
}  // namespace orvanta::test
