/*
 * Measures a long generated document on its way through import, in-place export, polish and audit,
 * and the memory that an import adds. Each benchmark sets up its own app or driver, has a Python
 * script write the document into that project, and hands report a figure of ours beside a
 * yardstick. The yardstick is an outside program, a raw copy of the package, the import command or
 * a multiple of the file size. Export and audit run an import first, outside the measured call,
 * because they work on the tree it returns.
 */
#include "base/crypto.h"
#include "base/embedded.h"
#include "base/files.h"
#include "base/zip.h"
#include "platform/process.h"
#include "support/driver.h"
#include "support/report.h"

namespace orvanta {
EmbeddedFiles docx_bench_files();
}

namespace orvanta::bench {
namespace {

/// The thesis-sized document of bench/docx/make_long_document.py, written into `folder`.
Path long_document(const Path& folder) {
  const Path script = folder / "make_long_document.py";
  write_bytes(script, *find_embedded(docx_bench_files(), "make_long_document.py"));
  const Path document = folder / "long.docx";
  // The script takes the output path as its one argument. Both files lie in the caller's folder,
  // so the document is inside the open project when a command is given its path.
  const auto result = run_process({.program = "python3", .args = {script.native(), document.native()}});
  if (!result.success()) fail("the long document could not be made: {}", result.err);
  return document;
}

void import_time() {
  test::TestApp app;
  const Path document = long_document(app.open_project());
  // Both sides are given the path and not the content, so reading the file counts in both times.
  report({.name = "docx_import_ooxml, 300 pages with 80 pictures",
          .ours = command_millis(app, "docx_import_ooxml", {{"filePath", document.native()}}),
          .comparison = "pandoc -f docx -t json",
          .theirs = median_millis(3,
                                  [&] {
                                    run_process({.program = "pandoc", .args = {"-f", "docx", "-t", "json", document}});
                                  }),
          .target = 0.1});
}

void import_memory() {
  const test::TempProfile profile;
  // The home folder itself is refused as a project.
  const Path project = profile.home() / "thesis";
  create_dirs(project);
  const Path document = long_document(project);
  test::Driver driver;
  driver.call("set_project_path", {{"path", project}});
  // A peak does not fall again, so the value reached by start-up and opening the project is taken
  // off below. What remains is what the import adds on top of it; an import that stayed under the
  // earlier peak would count as 0.
  const double before = driver.peak_megabytes();
  driver.call("docx_import_ooxml", {{"filePath", document.native()}});
  // The yardstick grows with the file: a package of 5 MB on disk would give 4 * 5 = 20 MB.
  report({.name = "docx_import_ooxml, 300 pages: peak memory",
          .ours = driver.peak_megabytes() - before,
          .comparison = "4 times the package",
          .theirs = 4 * static_cast<double>(file_info(document).size) / 1e6,
          .target = 1,
          .unit = "MB"});
}

/// The first text of the first paragraph with a word in it, with one word more.
bool edit_first_paragraph(Json& node) {
  // The size is in bytes, so a text needs at least nine of them: "Contents" with eight is passed
  // over, while three Chinese characters of three bytes each are enough.
  if (node["type"].text() == "text" && node["text"].text().size() > 8) {
    node.set("text", node["text"].text() + " edited");
    return true;
  }
  if (!node["content"].is_array()) return false;
  // The walk is depth first in document order and changes the caller's tree in place. The first
  // true ends the loops on all levels above, so one text node at most is edited; a tree without a
  // long enough text comes back unchanged with false.
  for (Json& child : node.slot("content").mutable_items()) {
    if (edit_first_paragraph(child)) return true;
  }
  return false;
}

/// Every entry copied raw into a new package, as the least an in-place save must do.
void copy_package(const std::string& bytes) {
  const ZipReader archive(bytes);
  ZipWriter writer;
  for (size_t i = 0; i < archive.size(); ++i) writer.copy_raw(archive, i);
  writer.finish();
}

void patch_save_time() {
  test::TestApp app;
  const Path document = long_document(app.open_project());
  const std::string bytes = read_bytes(document);
  Json doc = app.call("docx_import_ooxml", {{"filePath", document.native()}})["doc"];
  edit_first_paragraph(doc);
  // The base64 text is built before command_millis is entered, so encoding it is not part of our
  // time. The other side reads the file again inside each timed run.
  report(
      {.name = "docx_export_ooxml in place, 300 pages, one paragraph edited",
       .ours = command_millis(app, "docx_export_ooxml", {{"doc", doc}, {"originalDocxBase64", base64_encode(bytes)}}),
       .comparison = "reading and rewriting the package with libzip, every entry copied raw",
       .theirs = median_millis(3, [&] { copy_package(read_bytes(document)); }),
       .target = 2});
}

void polish_time() {
  test::TestApp app;
  const Path document = long_document(app.open_project());
  const Json paragraphs = app.call("docx_extract_paragraphs", {{"filePath", document.native()}})["paragraphs"];
  Json::Array revisions;
  for (const Json& paragraph : paragraphs.items()) {
    if (revisions.size() == 300) break;
    // Locked and empty paragraphs do not count towards the 300, so the loop goes on past them
    // until it has enough revisions or the document ends.
    if (paragraph["lockedByDefault"].as_bool() == true || paragraph["text"].text().empty()) continue;
    // The index and the original text are passed on just as the extraction gave them, so each
    // revision matches the paragraph it was made from. Only the revised text differs, by a few
    // characters at its end.
    revisions.push_back(Json::object({{"pIndex", paragraph["pIndex"]},
                                      {"original", paragraph["text"]},
                                      {"revised", paragraph["text"].text() + " 已润色"},
                                      {"reason", "补全句意"}}));
  }
  report({.name = "docx_apply_polish, 300 revisions on 300 pages",
          .ours = command_millis(
              app, "docx_apply_polish",
              {{"filePath", document.native()}, {"mode", "track_changes"}, {"revisions", Json(std::move(revisions))}}),
          .comparison = "docx_import_ooxml of the same file",
          .theirs = command_millis(app, "docx_import_ooxml", {{"filePath", document.native()}}),
          .target = 3});
}

/// The tree as the page sends it to the audit: pictures without their data, which the audit never looks at.
void drop_picture_data(Json& node) {
  if (!node.is_object()) return;
  // Only the picture data goes; the node and its other attributes stay, so the audit still meets
  // every picture in its place.
  if (node["type"].is_string() && node["type"].text() == "image" && node["attrs"].is_object()) {
    node.slot("attrs").erase("src");
  }
  if (!node["content"].is_array()) return;
  // Unlike the search for a paragraph to edit, this visits all children, since pictures may stand
  // at any depth.
  for (Json& child : node.slot("content").mutable_items()) drop_picture_data(child);
}

/// The audit sees the editor document that the import gives, as the page sends it after opening the file.
void audit_time() {
  test::TestApp app;
  const Path document = long_document(app.open_project());
  const Json imported = app.call("docx_import_ooxml", {{"filePath", document.native()}});
  // The audit request is made of two parts of the import's reply: this tree, stripped of picture
  // data, and the inspection as it came.
  Json doc = imported["doc"];
  drop_picture_data(doc);
  report({.name = "docx_audit_document, 300 pages with 80 pictures",
          .ours = command_millis(app, "docx_audit_document", {{"doc", doc}, {"inspection", imported["inspection"]}}),
          .comparison = "docx_import_ooxml of the same file",
          .theirs = command_millis(app, "docx_import_ooxml", {{"filePath", document.native()}}),
          .target = 1});
}

}  // namespace

void run_benchmarks() {
  import_time();
  patch_save_time();
  polish_time();
  audit_time();
  import_memory();
}

}  // namespace orvanta::bench
