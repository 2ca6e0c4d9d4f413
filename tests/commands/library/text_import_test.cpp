#include "commands/library/import/bibtex_parser.h"
#include "commands/library/import/tagged_parser.h"
#include "commands/library/import/year.h"
#include "library_fixture.h"
#include "platform/process.h"

namespace orvanta::library {
namespace {

constexpr char kBibtex[] = R"(@Article{key,
  Title = "Deep {"}Nets", author = {Doe, Jane and
     {Example Consortium}}, journal = {}, booktitle = {Hidden}, year = 2020, number = {3}, organization = {Org},
  doi = {10.1000/BIB}
})";

constexpr char kRis[] =
    "\uFEFFTY  - CONF\r\nTI  - Costs & gains: 100%\r\n  of {it_all\r\nAU  - Müller, Jörg\r\nA1  - Smith, J.\r\n"
    "T2  - R&D #1\r\nPY  - n.d.\r\nY1  - 19th May 2019\r\nSP  - 12\r\nEP  - 19\r\nKW  - a; b\r\nAB  - first\r\n"
    "N2  - second\r\nDO  - https://doi.org/10.1000/RIS\r\nER -\r\nAU  - No Title\r\nTY  - THES\r\nT1  - Without "
    "DOI\r\n";

constexpr char kEndNote[] = R"(%0 Journal Article
%A 张三
%A 李四
%T 基于深度学习的
图像分割
%J 计算机学报
%D 2021
%V 44
%N 03
%P 1-15
%K 深度学习;图像分割， 综述；
%X 旧摘要
%X 摘要
%R 10.1000/enw

%A 无题
)";

class TextImport : public LibraryTest {
 protected:
  Json import_tagged(const std::string& content, const Json& collection_id = {}) {
    return app.call("library_import_enw_ris", {{"content", content}, {"collectionId", collection_id}});
  }

  void import_all() {
    app.call("library_import_bibtex", {{"bibText", kBibtex}});
    import_tagged(kRis);
    import_tagged(kEndNote);
  }
};

TEST(BibtexParser, FindsEntriesAmongWhatItCannotRead) {
  const std::pair<std::string, TextList> cases[] = {
      {"@a{k, title = {The {RNA}\n   World}}", {"The RNA World"}},
      {"@a (k, title = {A )B(}, note = (x) \")\") @b\t(k, title = C)", {"A )B(", "C"}},
      {R"(@a{k, note = "}", title = {a \} b}})", {"a } b"}},
      {R"(@a{k, title = {M"ller}} @b{k, title = {\\}})", {"M\"ller"}},
      {"@a{k, title = {A} # {B}, junk, title2 = {C}}", {"AB"}},
      {"@a{k, title = {A}, TITLE = {B}}", {"B"}},
      {"% @a{k, title = {Hidden}}\n@a{k, title = {50% shown}}", {"50% shown"}},
      {"@a{k, title = {Open @b{k, title = {Inner}} @c(k, title = \"never", {"Inner"}},
      {"@a{k, title = \"open} @b{k, title = {B}}", {"B"}},
      {"@comment{x, @a{k, title = {A}}} @STRING{x, title = {y}}", {}},
      {"@a\n{k, title = {A}} @{k, title = {A}} @a{k} @a{} @a{k, title = { }} @a{k, title =} me@host @", {}},
  };
  for (const auto& [text, titles] : cases) EXPECT_EQ(texts_at(parse_bibtex_entries(text), "title"), titles) << text;
}

TEST(BibtexParser, ReadsOnAfterAFloodOfUnterminatedEntries) {
  for (const char* opening : {"@a{", "@a(", "@a{\"", "@a(\"{"}) {
    const std::string text = join(TextList(500'000, opening), "") + "@a{k, title = {Last}}";
    EXPECT_THAT(texts_at(parse_bibtex_entries(text), "title"), ElementsAre("Last")) << opening;
  }
}

TEST(TaggedParser, DecidesTheFormatByHintThenByText) {
  EXPECT_EQ(parse_tagged_export("TI  - A", "auto").format, TaggedFormat::ris);
  EXPECT_EQ(parse_tagged_export("TY  - JOUR\n %T A", "").format, TaggedFormat::enw);
  EXPECT_EQ(parse_tagged_export("TI  - A", "EndNote").format, TaggedFormat::enw);
  EXPECT_THAT(parse_tagged_export(kEndNote, " RIS ").papers, IsEmpty());
}

TEST(Year, IsFourAdjacentDigitsInRange) {
  for (const char* date : {"2019///", "c2019", "19th May 2019", "12/05/2019", "20190519", "0000-00-00 2019"}) {
    EXPECT_EQ(year_from_date(date), 2019) << date;
  }
  for (const char* date : {"", "1799", "2101", "19/05/20", "No. 312019"}) EXPECT_FALSE(year_from_date(date)) << date;
}

TEST_F(TextImport, ARecordJoinsThePaperThatWasGivenItsIdentifierLater) {
  upsert(Json::object({{"id", "lib:pdf"}, {"title", "scan"}, {"pdf_path", "/own.pdf"}, {"tags", TextList{"mine"}}}));
  app.call("library_update_paper_meta", {{"paperId", "lib:pdf"}, {"doi", "10.1000/Ris"}, {"arxivId", "2401.00001"}});

  expect_members(import_tagged(kRis)["papers"][0],
                 R"({"id": "lib:pdf", "pdf_path": "/own.pdf", "year": 2019, "tags": ["mine", "a; b", "RIS"]})"_json);
  EXPECT_EQ(upsert(R"({"title": "Preprint", "arxiv_id": "2401.00001"})"_json)["id"], "lib:pdf");

  // A record that brings another PDF stays apart, and from then on is the one named after the DOI.
  EXPECT_EQ(upsert(R"({"title": "T", "doi": "10.1000/ris", "pdf_path": "/new.pdf"})"_json)["id"], "doi:10.1000/ris");
  EXPECT_EQ(import_tagged(kRis)["papers"][0]["id"], "doi:10.1000/ris");
}

TEST_F(TextImport, MapsTheFieldsOfEachFormat) {
  const Json bib = app.call("library_import_bibtex", {{"bibText", fmt::format("before {} after", kBibtex)}})[0];
  expect_members(bib, R"({"id": "doi:10.1000/bib", "title": "Deep \"Nets", "venue": "", "year": 2020, "issue": "3",
      "authors": ["Doe, Jane", "Example Consortium"], "publisher": "Org", "entry_type": "article",
      "tags": ["BibTeX导入"]})"_json);
  EXPECT_EQ(bib["bibtex"], kBibtex);

  const Json ris = import_tagged(kRis);
  expect_members(ris, R"({"detectedFormat": "ris", "importedCount": 2, "skippedCount": 1})"_json);
  expect_members(ris["papers"][0], R"({"id": "doi:10.1000/ris", "title": "Costs & gains: 100% of {it_all", "year": 2019,
      "authors": ["Müller, Jörg", "Smith, J."], "venue": "R&D #1", "pages": "12-19", "tags": ["a; b", "RIS"],
      "abstract_text": "first", "entry_type": "inproceedings"})"_json);
  EXPECT_EQ(ris["papers"][1]["entry_type"], "phdthesis");

  const Json enw = import_tagged(kEndNote);
  expect_members(enw, R"({"detectedFormat": "enw", "importedCount": 1, "skippedCount": 1})"_json);
  expect_members(enw["papers"][0], R"({"title": "基于深度学习的 图像分割", "authors": ["张三", "李四"], "year": 2021,
      "venue": "计算机学报", "volume": "44", "issue": "03", "pages": "1-15", "abstract_text": "摘要",
      "tags": ["深度学习", "图像分割", "综述", "CNKI/ENW"]})"_json);
}

TEST_F(TextImport, ASecondImportMergesByDoiAndKeepsTheUsersTagsAndNotes) {
  import_all();
  for (const char* id : {"doi:10.1000/bib", "doi:10.1000/ris", "doi:10.1000/enw"}) {
    app.call("library_update_paper_meta", {{"paperId", id}, {"tags", TextList{"mine", "RIS"}}, {"notes", "read"}});
  }
  import_all();

  EXPECT_THAT(library().reader()->query<std::string>("SELECT tags_json FROM papers WHERE notes = 'read' ORDER BY id"),
              ElementsAre(R"(["mine","RIS","BibTeX导入"])", R"(["mine","RIS","深度学习","图像分割","综述","CNKI/ENW"])",
                          R"(["mine","RIS","a; b"])"));
  EXPECT_EQ(count("papers WHERE doi IS NOT NULL"), 3);
  EXPECT_EQ(count("papers WHERE doi IS NULL"), 1);
}

TEST_F(TextImport, BibtexAcceptsTheGeneratedEntries) {
  import_all();
  test::put_file(app.home() / "refs.bib", join(texts_at(papers(), "bibtex"), "\n"));
  test::put_file(app.home() / "paper.aux", "\\citation{*}\n\\bibstyle{plain}\n\\bibdata{refs}\n");
  const auto result = run_process({.program = "bibtex", .args = {"paper"}, .cwd = app.home()});
  EXPECT_TRUE(result.success()) << result.out;
  const std::string list = read_bytes(app.home() / "paper.bbl");
  EXPECT_EQ(split(list, "\\bibitem").size(), 1 + 4) << list;
  EXPECT_THAT(list, HasSubstr("计算机学报"));
}

TEST_F(TextImport, FilesPapersIntoACollectionThatExists) {
  const std::string id = app.call("library_create_collection", {{"name", "c"}})["id"].text();
  EXPECT_EQ(import_tagged(kRis, "unknown")["importedCount"], 2);
  import_tagged(kEndNote, " " + id);
  EXPECT_EQ(app.call("library_list_collections")[0]["paperIds"], R"(["doi:10.1000/enw"])"_json);
  EXPECT_EQ(count("papers"), 3);
}

TEST_F(TextImport, StoresAllOrNothing) {
  run_sql("CREATE TRIGGER refuse BEFORE INSERT ON papers WHEN new.title = 'B' BEGIN SELECT RAISE(ABORT, 'no'); END");
  EXPECT_EQ(app.error("library_import_bibtex", {{"bibText", "@a{k, title = A} @a{k, title = B}"}}),
            "Failed to upsert paper: no");
  EXPECT_EQ(app.error("library_import_bibtex", {{"bibText", "@a{k}"}}), "未解析到有效的 BibTeX 条目");
  EXPECT_EQ(count("papers"), 0);
}

}  // namespace
}  // namespace orvanta::library
