/*
 * Exercises the stored library: papers, their metadata edits, collections and PDF annotations.
 * Records go in through the commands, and the tests compare the replies with listings, row counts
 * and files on disk. Saving a paper that is already known merges it with the stored one, so
 * identity and merge rules are checked before edits and deletion. Timestamps and list columns are
 * overwritten by SQL where order or damaged data matters.
 */
#include "library_fixture.h"

namespace orvanta::library {
namespace {

using Store = LibraryTest;

TEST_F(Store, NamesAPaperByItsIdThenDoiThenArxivId) {
  EXPECT_EQ(upsert(R"({"title": "T", "id": " own ", "doi": "10.1/a"})"_json)["id"], "own");
  // A blank id counts as absent. The DOI loses its resolver prefix and is lowercased, so different
  // spellings lead to the same paper.
  EXPECT_EQ(upsert(R"({"title": "T", "id": " ", "doi": "https://doi.org/10.1/A", "arxiv_id": "1"})"_json)["id"],
            "doi:10.1/a");
  // "none" is not accepted as a DOI, so the arXiv id names the paper.
  EXPECT_EQ(upsert(R"({"title": "T", "doi": "none", "arxiv_id": " 2101.1 "})"_json)["id"], "arxiv:2101.1");
  EXPECT_THAT(upsert(R"({"title": "T"})"_json)["id"].text(), testing::MatchesRegex("lib:[-0-9a-f]{36}"));
  EXPECT_EQ(papers().items().size(), 4);
}

TEST_F(Store, MergesWithoutLosingWhatIsStored) {
  upsert(R"({"title": "Old", "doi": "10.1/a", "year": 2019, "venue": "Nature", "abstract_text": "four", "volume": "7",
             "citation_count": 9, "tags": ["mine"], "notes": "keep", "pdf_path": "/a.pdf"})"_json);
  app.call("library_index_paper_pages", index_args("doi:10.1/a", {"text"}));
  // Old timestamps make it visible that the merge keeps created_at and renews updated_at.
  run_sql("UPDATE papers SET created_at = 5, updated_at = 5");

  // The DOI differs only in case, so this merges. Blank venue and volume do not erase stored
  // values, the higher citation count stays, and tags are replaced. The abstract is compared in
  // characters: the new one has 3 against 4, though it takes more bytes.
  const Json merged = upsert(R"({"title": " New ", "authors": ["Ada Byron"], "doi": "10.1/A", "venue": " ",
                                 "abstract_text": "三个字", "citation_count": 2, "volume": "", "tags": ["new"]})"_json);

  expect_members(merged, R"({"title": "New", "year": 2019, "venue": "Nature", "abstract_text": "four", "volume": "7",
      "citation_count": 9, "tags": ["new"], "notes": "keep", "pdf_path": "/a.pdf", "is_indexed": true,
      "page_count": 1, "created_at": 5})"_json);
  // The citation key joins the new author and title with the stored year, so references are built
  // after merging.
  EXPECT_THAT(merged["bibtex"].text(), HasSubstr("byron2019new"));
  EXPECT_THAT(merged["gbt7714"].text(), HasSubstr("Nature, 2019"));
  EXPECT_GT(merged["updated_at"].as_int(), 5);
  EXPECT_EQ(papers(), Json::array({merged}));
  EXPECT_EQ(count("paper_chunks"), 1);
}

TEST_F(Store, ListsTheNewestFirstAndSurvivesADamagedList) {
  for (const char* id : {"old", "new", "middle"}) add_paper(id);
  // instr gives old 1, middle 5 and new 12, a distinct time for each paper. Both list columns are
  // damaged, one with a wrong element type and one with invalid JSON, and both read as empty.
  run_sql("UPDATE papers SET updated_at = instr('old middle new', id), tags_json = '[1]', authors_json = 'x'");
  EXPECT_THAT(texts_at(papers(), "id"), ElementsAre("new", "middle", "old"));
  expect_members(papers()[0], R"({"tags": [], "authors": []})"_json);
}

TEST_F(Store, AnEditRegeneratesReferencesOnlyWhenTheyWouldChange) {
  upsert(R"({"id": "p", "title": "T", "year": 2019, "venue": "V", "volume": "1", "bibtex": "@misc{own}"})"_json);
  // Takes the fields by value because the paper id is added to them before the call.
  const auto edit = [&](Json fields) {
    fields.set("paperId", "p");
    return app.call("library_update_paper_meta", fields.members());
  };

  // A blank title is ignored, and tags and notes are stored without trimming. None of these
  // changes affects a citation, so the user's own BibTeX survives.
  expect_members(edit(R"({"title": " ", "tags": [" a"], "notes": " n ", "citationCount": 3})"_json),
                 R"({"title": "T", "tags": [" a"], "notes": " n ", "citation_count": 3, "bibtex": "@misc{own}"})"_json);

  // clearYear wins over the year sent with it. A blank venue is stored as an empty string but a
  // blank volume as null; these edits do regenerate the BibTeX.
  const Json edited = edit(R"({"year": 2020, "clearYear": true, "venue": " ", "volume": " ", "doi": "DOI:10.1/X",
      "arxivId": "a", "abstractText": " b ", "sourceUrl": "c", "entryType": "book", "issue": "e", "pages": "1-9",
      "publisher": "Press"})"_json);
  expect_members(edited, R"({"id": "p", "year": null, "venue": "", "volume": null, "doi": "10.1/x", "arxiv_id": "a",
      "abstract_text": "b", "source_url": "c", "entry_type": "book", "issue": "e", "pages": "1-9",
      "publisher": "Press"})"_json);
  EXPECT_THAT(edited["bibtex"].text(), HasSubstr("pages = {1-9}"));
  EXPECT_EQ(papers()[0], edited);
  // An edit keeps text that is not a DOI, only trimmed, and the lookup below uses the paper id
  // exactly as given.
  EXPECT_EQ(edit(R"({"doi": " pending "})"_json)["doi"], "pending");
  EXPECT_EQ(app.error("library_update_paper_meta", {{"paperId", "p "}}), "文献不存在: p ");
}

// The second paper, "kept", shares a word with the deleted one, so the counts show that its rows
// survive while the others go.
TEST_F(Store, DeletingAPaperLeavesNothingOfIt) {
  add_indexed_paper("kept", {"shared word"}, "[[1, 0]]"_json);
  const Path source = test::put_file(app.home() / "a.pdf", "%PDF-1.7");
  app.app().fs_scope().allow_file(source);
  const std::string id = app.call("library_import_pdf", {{"sourcePath", source}})["id"].text();
  app.call("library_index_paper_pages", index_args(id, {"shared secret", "more"}, "[[0, 1], [1, 1]]"_json));
  const Json collection = app.call("library_create_collection", {{"name", "c"}})["id"];
  app.call("library_assign_paper_collection", {{"paperId", id}, {"collectionId", collection}, {"assigned", true}});
  app.call("library_upsert_pdf_annotation",
           {{"input", Json::array({nullptr, id, 1, "note", nullptr, nullptr, nullptr, nullptr})}});
  for (const char* name : {"sound", "damaged"}) {
    const Json input = Json::object({{"name", name}, {"assignedPaperIds", TextList{id, "kept", id}}});
    app.call("library_create_research_project", {{"input", input}});
  }
  // Broken JSON in one project must not stop the deletion. That row is left untouched, while the
  // sound project loses both mentions of the paper.
  run_sql("UPDATE research_projects SET assigned_paper_ids_json = '[' WHERE name = 'damaged'");

  app.call("library_delete_paper", {{"paperId", id}});

  // Each table should hold just the row of "kept". The last entry queries the keyword index with
  // words from both papers, so leftover index entries would raise the count.
  for (const char* table : {"papers", "paper_chunks", "paper_chunk_embeddings", "paper_chunk_vecs",
                            "paper_chunks_fts('shared OR secret OR more')"}) {
    EXPECT_EQ(count(table), 1) << table;
  }
  EXPECT_EQ(count("paper_collections") + count("pdf_annotations"), 0);
  EXPECT_EQ(count(R"(research_projects WHERE assigned_paper_ids_json IN ('["kept"]', '['))"), 2);
  // The library's copy of the PDF is gone, but the file it was imported from remains.
  EXPECT_EQ(stored_pdf_count(), 0);
  EXPECT_TRUE(is_file(source));
}

TEST_F(Store, NeverDeletesAFileOutsideItsOwnFolder) {
  // Makes the library's PDF folder exist, so the second path below can be followed through it.
  test::put_file(library_paths().pdfs / "other.pdf");
  const Path own = test::put_file(app.home() / "own.pdf");
  // The second path begins with the library's PDF folder but climbs out through "..", so comparing
  // the beginning of the path would not be enough to protect the file.
  for (const Path& path : {own, library_paths().pdfs / "../../../../../own.pdf"}) {
    upsert(Json::object({{"id", "p"}, {"title", "T"}, {"pdf_path", path}}));
    app.call("library_delete_paper", {{"paperId", "p"}});
    EXPECT_TRUE(is_file(own)) << path;
  }
}

TEST_F(Store, Collections) {
  add_paper("a");
  add_paper("b");
  // Trimming also covers the ideographic space U+3000.
  const Json parent = app.call("library_create_collection", {{"name", "\u3000parent "}});
  EXPECT_THAT(parent["id"].text(), testing::MatchesRegex("col-[0-9a-f]{32}"));
  const Json child = app.call("library_create_collection", {{"name", "child"}, {"parentId", parent["id"]}})["id"];
  const auto link = [&](const char* paper, bool assigned) {
    return Args{{"paperId", paper}, {"collectionId", child}, {"assigned", assigned}};
  };
  // Assigning "a" twice is accepted and links it once.
  for (const char* paper : {"a", "b", "a"}) app.call("library_assign_paper_collection", link(paper, true));
  app.call("library_rename_collection", {{"collectionId", child}, {"name", " Z "}});

  const Json listed = app.call("library_list_collections");
  EXPECT_THAT(texts_at(listed, "name"), ElementsAre("Z", "parent"));
  expect_members(listed[0], Json::object({{"parentId", parent["id"]}, {"paperIds", TextList{"b", "a"}}}));

  app.call("library_assign_paper_collection", link("b", false));
  // Deleting a parent does not delete its child: the child moves to the top level and keeps its
  // papers.
  app.call("library_delete_collection", {{"collectionId", parent["id"]}});
  expect_members(app.call("library_list_collections")[0], R"({"parentId": null, "paperIds": ["a"]})"_json);

  EXPECT_EQ(app.error("library_create_collection", {{"name", " "}}), "分组名称不能为空");
  // An empty parentId is not read as "no parent"; it is looked up and fails the foreign key.
  EXPECT_EQ(app.error("library_create_collection", {{"name", "x"}, {"parentId", ""}}),
            "创建文献分组失败: FOREIGN KEY constraint failed");
  EXPECT_EQ(app.error("library_rename_collection", {{"collectionId", "x"}, {"name", "x"}}), "未找到指定文献分组");
  EXPECT_EQ(app.error("library_assign_paper_collection", link("x", true)),
            "关联文献分组失败: FOREIGN KEY constraint failed");
}

TEST_F(Store, Annotations) {
  add_paper("p");
  const auto save = [&](const Json& input) { return app.call("library_upsert_pdf_annotation", {{"input", input}}); };
  const auto list = [&] { return app.call("library_list_paper_annotations", {{"paperId", "p"}}); };
  save(R"({"id": "late", "paperId": "p", "pageNum": 3, "kind": "bookmark"})"_json);
  // A blank id gets a new one, page -3 is raised to 1, and a blank colour takes the default.
  // "Note" with a capital is not a known kind and becomes "highlight".
  const Json fresh = save(R"({"id": " ", "paperId": "p", "pageNum": -3, "kind": "Note", "color": " "})"_json);
  expect_members(fresh, R"({"pageNum": 1, "kind": "highlight", "color": "#ff5500", "rectsJson": "[]"})"_json);
  // The bookmark was saved first but is on page 3, so the listing goes by page.
  EXPECT_EQ(list()[0], fresh);

  run_sql("UPDATE pdf_annotations SET created_at = 5");
  // Saving under an existing id replaces the content but keeps the creation time set above.
  save(R"({"id": "late", "paperId": "p", "pageNum": 4, "kind": "note", "quote": "q", "note": "n"})"_json);
  app.call("library_delete_pdf_annotation", {{"annotationId", fresh["id"]}});
  ASSERT_EQ(list().items().size(), 1);
  expect_members(list()[0], R"({"pageNum": 4, "kind": "note", "quote": "q", "note": "n", "createdAt": 5})"_json);
  EXPECT_EQ(
      app.error("library_upsert_pdf_annotation", {{"input", R"([null, "x", 1, "note", null, null, null, null])"_json}}),
      "保存 PDF 批注失败: FOREIGN KEY constraint failed");
}

}  // namespace
}  // namespace orvanta::library
