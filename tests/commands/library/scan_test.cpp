/*
 * Checks which files a path scan reports and what preview it makes of them. Files are written
 * below an opened project folder, which the scan may read, then passed to the command singly or as
 * folders. The last test widens the file scope to show that protected files stay out even then.
 */
#include "library_fixture.h"

namespace orvanta::library {
namespace {

class Scan : public LibraryTest {
 protected:
  Json scan(const std::vector<Path>& paths) { return app.call("explore_scan_paths", {{"paths", paths}}); }
  Json item(const std::string& name, const std::string& content = "") {
    return scan({test::put_file(root / name, content)})[0];
  }

  const Path root = app.open_project();
};

TEST_F(Scan, PreviewsEachKind) {
  // The PDF preview comes from the file name, since the content is a single byte.
  expect_members(item("Deep_nets_2101.12345.PDF", "x"), R"({"kind": "pdf", "size_bytes": 1,
      "preview_text": "Deep nets 2101.12345", "detected_arxiv": "2101.12345"})"_json);
  // CRLF becomes LF, the invalid byte becomes U+FFFD, and the DOI is lowercased without the
  // closing ")."
  expect_members(item("a.md", "2101.12345v2\r\n\xff (see 10.1000/XYZ.5)."), R"({"kind": "document",
      "preview_text": "2101.12345v2\n\ufffd (see 10.1000/XYZ.5).", "detected_doi": "10.1000/xyz.5",
      "detected_arxiv": null})"_json);
  // Neither the header nor the blank line counts as a row, leaving 2.
  expect_members(item("a.csv", "x,y\r\n\r\n1,2\r\n3,4\r\n"),
                 R"({"kind": "dataset", "preview_text": "[数据表共约 2 行数据 | 表头: x,y]\nx,y\n1,2\n3,4"})"_json);
  EXPECT_EQ(item("empty.tsv")["preview_text"], "[数据表共约 0 行数据 | 表头: ]\n");
  // The limit counts characters, not bytes: each of these takes three bytes in UTF-8.
  EXPECT_EQ(char_count(item("long.txt", join(TextList(3000, "文"), ""))["preview_text"].text()), 2600);
  EXPECT_TRUE(item("a.xlsx").is_null());

  const Json bib = item("a.bib", join(TextList(50, "@a{k, title = {T}, doi = {10.1/a}}"), "\n"));
  EXPECT_EQ(bib["preview_text"], join(TextList(15, "- T (0)"), "\n"));
  EXPECT_EQ(bib["bib_papers"].items().size(), 40);
  EXPECT_EQ(upsert(bib["bib_papers"][0])["id"], "doi:10.1/a");
}

TEST_F(Scan, WalksFourLevelsAndStopsAtFiftyItems) {
  for (const char* file : {"1/2/3/four.md", "1/2/3/4/five.md", "node_modules/a.md", "top.md"})
    test::put_file(root / file);
  // four.md lies three folders down and is found; five.md, one deeper, is not. top.md is reached
  // twice but listed once.
  EXPECT_THAT(texts_at(scan({root / "top.md", root, root / "missing"}), "file_name"), ElementsAre("top.md", "four.md"));
  for (int i = 0; i < 60; ++i) test::put_file(root / fmt::format("{}.txt", i));
  EXPECT_EQ(scan({root, root / "top.md"}).items().size(), 50);
}

TEST_F(Scan, LeavesOutWhatIsNotAuthorisedOrIsProtected) {
  const Path outside = test::put_file(app.home() / "outside/a.md");
  std::filesystem::create_symlink(outside, root / "link.md");
  EXPECT_EQ(scan({outside, root, root / "link.md", root / "../outside", "a.md", " "}), Json::array());

  // Allowing the whole home folder does not expose these files.
  for (const char* secret : {".docker/config.json", ".kube/a.txt", ".config/com.orvanta.desktop/llm_config.json"}) {
    test::put_file(app.home() / secret, "secret");
  }
  app.app().fs_scope().allow_directory(app.home());
  EXPECT_THAT(texts_at(scan({app.home()}), "path"), ElementsAre(outside));
}

}  // namespace
}  // namespace orvanta::library
