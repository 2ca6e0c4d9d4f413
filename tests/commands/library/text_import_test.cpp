/*
 * Tests how BibTeX, RIS and EndNote text becomes papers, on two levels. The plain cases hand small
 * inputs directly to the parsers, the TeX converter, the encoding detector and the year reader.
 * The fixture cases send whole exports through the app's commands and look at what was stored,
 * with three sample exports shared between them, whose DOIs supply the ids that later assertions
 * look up. Several of these import, edit and import again, so the order of calls inside them is
 * part of what they check.
 */
#include "commands/library/import/bibtex_parser.h"
#include "commands/library/import/export_encoding.h"
#include "commands/library/import/tagged_parser.h"
#include "commands/library/import/tex_text.h"
#include "commands/library/import/year.h"
#include "commands/paper/identifiers.h"
#include "library_fixture.h"
#include "platform/process.h"

namespace orvanta::library {
namespace {

// A quote in braces does not end a quoted title, and an author in braces stays one name. The empty
// journal counts as given, so the venue is empty and the booktitle stays unused. The DOI is in
// capitals here but gives the id doi:10.1000/bib.
constexpr char kBibtex[] = R"(@Article{key,
  Title = "Deep {"}Nets", author = {Doe, Jane and
     {Example Consortium}}, journal = {}, booktitle = {Hidden}, year = 2020, number = {3}, organization = {Org},
  doi = {10.1000/BIB}
})";

// Starts with a byte order mark and uses CRLF line ends. The indented line continues the title,
// and a PY without a year leaves the year to Y1, hence 2019. AB comes before N2, so the abstract
// is "first". "ER -" ends a record even with one space. The author after it has no title before
// the next TY, so that record is skipped; the last record ends with the text, without an ER.
constexpr char kRis[] =
    "\uFEFFTY  - CONF\r\nTI  - Costs & gains: 100%\r\n  of {it_all\r\nAU  - Müller, Jörg\r\nA1  - Smith, J.\r\n"
    "T2  - R&D #1\r\nPY  - n.d.\r\nY1  - 19th May 2019\r\nSP  - 12\r\nEP  - 19\r\nKW  - a; b\r\nAB  - first\r\n"
    "N2  - second\r\nDO  - https://doi.org/10.1000/RIS\r\nER -\r\nAU  - No Title\r\nTY  - THES\r\nT1  - Without "
    "DOI\r\n";

// The title runs over two lines, which are joined with a space. Keywords are split at ASCII and
// full-width separators, and the trailing one leaves no empty keyword. Of two %X lines the later
// wins, unlike AB and N2 in the RIS sample. The record after the blank line has an author but no
// title and counts as skipped.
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
  // No format is passed along, so the command has to tell RIS from EndNote by the text;
  // detectedFormat in the answer shows its choice.
  Json import_tagged(const std::string& content, const Json& collection_id = {}) {
    return app.call("library_import_enw_ris", {{"content", content}, {"collectionId", collection_id}});
  }

  // Yields four papers: one from BibTeX, two from RIS and one from EndNote. Three of them have a
  // DOI, and the thesis in the RIS sample has none.
  void import_all() {
    app.call("library_import_bibtex", {{"bibText", kBibtex}});
    import_tagged(kRis);
    import_tagged(kEndNote);
  }
};

TEST(BibtexParser, FindsEntriesAmongWhatItCannotRead) {
  // The parser gives up on what it cannot read and goes on at a later @. An unclosed entry is
  // dropped, but a complete one inside it is still found, hence "Inner". A bracket within braces
  // does not close an entry that a round bracket opened, # joins values, and the later of two
  // equal fields wins. A percent sign hides an entry that follows it on the line but is plain text
  // inside a value. A tab may stand between type and bracket, a line break may not.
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
  // Entries with a missing, empty or blank title give no paper, so the last case expects an empty
  // list from all its fragments together.
  for (const auto& [text, titles] : cases) EXPECT_EQ(texts_at(parse_bibtex_entries(text), "title"), titles) << text;
}

TEST(BibtexParser, ReadsOnAfterAFloodOfUnterminatedEntries) {
  for (const char* opening : {"@a{", "@a(", "@a{\"", "@a(\"{"}) {
    // A scan to the end of the text from each opening would be quadratic: for "@a{" there are 1.5
    // million characters, which makes some 375 billion steps. A parser that called itself once per
    // opening would nest 500,000 calls deep. The one complete entry at the end has to come out all
    // the same.
    const std::string text = join(TextList(500'000, opening), "") + "@a{k, title = {Last}}";
    EXPECT_THAT(texts_at(parse_bibtex_entries(text), "title"), ElementsAre("Last")) << opening;
  }
}

TEST(TexText, ShowsWhatTheTexPrints) {
  // Mathematics between dollar signs stays as written, while escapes outside it are resolved. A
  // space after a command made of letters is swallowed, so "\AA ngstr" joins up. An unknown
  // command keeps its argument and vanishes if it has none, whereas \noopsort loses its argument
  // too. Ordinals follow English, so 21 takes "st" but 12 takes "th".
  const std::pair<std::string, std::string> cases[] = {
      {R"(The {\TeX}book)", "The TeXbook"},
      {R"(Fu{\ss} and G{\'o}mez, \"Uber \c{C}a\u{g}r\i\ \v{S}koda)", "Fuß and Gómez, Über Çağrı Škoda"},
      {R"({\'\i}ndice \'{E}tude \~n \o\ \AA ngstr\"{o}m \H{o})", "índice Étude ñ ø Ångström ő"},
      {"pages 1--10 --- ``quoted'' ~tie", "pages 1–10 — “quoted” tie"},
      {R"(\emph{Deep} {\em nets} \textbf{for} \url{x.org} {\noopsort{a}}Z)", "Deep nets for x.org Z"},
      {R"(Math $\alpha_{1} + \beta$ stays \& 50\%)", R"(Math $\alpha_{1} + \beta$ stays & 50%)"},
      {R"(\LaTeXe{} and \MF\ on \TUB)", "LaTeX2ε and Metafont on TUGboat"},
      {R"({\VAX}\slash {VMS}\Dash{}mail \path|a@b.org| \nth{21} \nth{12} \nth{3})",
       "VAX/VMS—mail a@b.org 21st 12th 3rd"},
      {R"(\href{http://x}{Shown} \enquote{q} \unknownword{kept} \Unknown)", "Shown “q” kept Unknown"},
  };
  for (const auto& [tex, text] : cases) EXPECT_EQ(tex_to_unicode(tex), text) << tex;

  // An "and" inside braces does not separate names, so "Barnes and Noble" is a single name. Only a
  // name wholly in braces is marked as whole; braces around one letter, as in Müller, do not
  // count. The closing "others" adds no fourth name.
  const auto names = split_bibtex_names(R"({American Psychiatric Association} and M{\"u}ller, J. and {Barnes and )"
                                        R"(Noble} and others)");
  // Has to end the test on failure, because the lines below index the list.
  ASSERT_EQ(names.size(), 3);
  EXPECT_EQ(names[0].text, "American Psychiatric Association");
  EXPECT_TRUE(names[0].is_whole);
  EXPECT_EQ(names[1].text, "Müller, J.");
  EXPECT_FALSE(names[1].is_whole);
  EXPECT_EQ(names[2].text, "Barnes and Noble");
}

TEST(BibtexParser, ExpandsMacrosAndInheritsAsBibtexAndBiblatexDo) {
  // The two @string definitions and the @xdata entry give no papers of their own, which leaves
  // ten. The indexes below follow the order of the text without them: 4 is the book, 5 the jstor
  // article, 7 the volume. The last two entries refer to each other, so following crossref has to
  // stop by itself.
  constexpr char kText[] = R"(@String{j-TUB = "TUGboat"} @string(pre = "Proc. " # "of" # " ")
@article{tub, title = "A", journal = j-TUB, month = jan # "~1", year = 1990, note = undefined}
@proceedings{proc, title = {Big Conference}, subtitle = {Tenth}, year = 2001, publisher = {P}}
@inproceedings{talk, title = {B}, crossref = {proc}}
@inproceedings{own, title = {C}, booktitle = pre # {Own}, crossref = {proc}}
@xdata{pub, publisher = {Shared}} @book{book, title = {D}, subtitle = {Part}, xdata = {pub}, date = {2019-05-03}}
@article{bl, title = {E}, journaltitle = {J. Biblatex}, eprinttype = {jstor}, eprint = {123}, doi = {10.1/a\_b}}
@mvbook{works, title = {Works}} @inbook{volume, title = {F}, booktitle = {Volume 5}, crossref = {works}}
@article{loop1, title = {G}, crossref = {loop2}} @article{loop2, title = {H}, crossref = {loop1}})";
  const auto papers = parse_bibtex_entries(kText);
  const Json got = Json(papers);
  ASSERT_EQ(papers.size(), 10);
  // The stored entry is written out with its macros replaced, so it can be read without the
  // @String line. The built-in jan becomes January and is joined with "~1". A name that nobody
  // defined stays as its own text.
  expect_members(got[0], R"({"venue": "TUGboat", "year": 1990, "bibtex":
      "@article{tub,\n  title = {A},\n  journal = {TUGboat},\n  month = {January~1},\n  year = {1990},\n  note = {undefined},\n}"})"_json);
  expect_members(got[1], R"({"title": "Big Conference: Tenth", "publisher": "P"})"_json);
  // The parent's title and subtitle become the name of the book in which the talk appears, while
  // the talk keeps its own title. Year and publisher are taken over because the talk has none.
  expect_members(got[2], R"({"title": "B", "venue": "Big Conference: Tenth", "year": 2001, "publisher": "P"})"_json);
  // Here pre expands to "Proc. of " and is joined with "Own". The entry's own booktitle wins over
  // the parent's title, but the parent's subtitle is still added to it.
  expect_members(got[3], R"({"venue": "Proc. of Own: Tenth"})"_json);
  expect_members(got[4], R"({"title": "D: Part", "publisher": "Shared", "year": 2019})"_json);
  // An eprint number of another archive must not be taken for an arXiv id.
  expect_members(got[5], R"({"venue": "J. Biblatex", "arxiv_id": null, "doi": "10.1/a_b"})"_json);
  // With a multi-volume work as parent, the title of the whole work comes before the entry's own
  // booktitle.
  expect_members(got[7], R"({"title": "F", "venue": "Works"})"_json);
  EXPECT_EQ(texts_at(got, "title").back(), "H");
}

TEST(TaggedParser, DecidesTheFormatByHintThenByText) {
  // An empty hint and "auto" both leave the choice to the text, where a %T line outweighs a TY
  // line. A hint that names a format wins over the text, whatever its case or surrounding spaces.
  // With a wrong hint there is no second attempt in the other format, so the EndNote sample read
  // as RIS gives nothing.
  EXPECT_EQ(parse_tagged_export("TI  - A", "auto").format, TaggedFormat::ris);
  EXPECT_EQ(parse_tagged_export("TY  - JOUR\n %T A", "").format, TaggedFormat::enw);
  EXPECT_EQ(parse_tagged_export("TI  - A", "EndNote").format, TaggedFormat::enw);
  EXPECT_THAT(parse_tagged_export(kEndNote, " RIS ").papers, IsEmpty());
}

TEST(TaggedParser, ReadsTheRisThatExportersWrite) {
  // A record need not begin with TY, and one space before the dash is enough. Where several tags
  // carry the same thing, rank decides and not position: JO wins over JA, T2 over J2, and DA over
  // Y1, so the year is 2015 and not 1900.
  const std::pair<std::string, Json> cases[] = {
      {"TY - JOUR\nTI - One space\nER -", R"({"title": "One space", "entry_type": "article"})"_json},
      {"JF  - Journal\nT1  - No type\nPY  - 2001/09/01/\nER  -", R"({"title": "No type", "year": 2001})"_json},
      {"TY  - JOUR\nT1  - V\nJA  - J. Abbr.\nJO  - Journal Full\nER  - ", R"({"venue": "Journal Full"})"_json},
      {"TY  - JOUR\nT1  - V\nJ2  - Abbr\nT2  - Full\nER  - ", R"({"venue": "Full"})"_json},
      {"TY  - JOUR\nT1  - D\nY1  - 1900\nDA  - 2015/07/01\nER  - ", R"({"year": 2015})"_json},
  };
  for (const auto& [text, expected] : cases) {
    const TaggedExport parsed = parse_tagged_export(text, "");
    EXPECT_EQ(parsed.format, TaggedFormat::ris) << text;
    ASSERT_EQ(parsed.papers.size(), 1) << text;
    expect_members(Json(parsed.papers[0]), expected);
  }
}

// A byte sequence can be valid in more than one encoding, so validity alone does not decide. In
// GBK the bytes F1 7D form one character, which would swallow the closing brace after "Mu"; read
// as Windows-1252 they are ñ and the brace. A UTF-8 character cut off at the end becomes one
// replacement character and does not make the rest count as another encoding.
TEST(ExportEncoding, IsTheOneInWhichTheTextReadsAsText) {
  // The UTF-16 sample needs its length of 6, since without it the string would end at the first
  // zero byte. The literal after the byte order mark is split because the A would otherwise be
  // read as another hex digit.
  const std::pair<std::string, std::string> cases[] = {
      {"author = {G\xF3mez}", "author = {Gómez}"},
      {"{Mu\xF1}, title = {B}", "{Muñ}, title = {B}"},
      {"\xD5\xC5\xC8\xFD and \xC0\xEE\xCB\xC4", "张三 and 李四"},
      {std::string("\xFE\xFF\0A\0\xDC", 6), "AÜ"},
      {"\xEF\xBB\xBF"
       "A",
       "A"},
      {"caf\xC3\xA9 \xE4\xB8", "café \uFFFD"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(decode_export(bytes), text) << bytes;

  const std::pair<const char*, const char*> files[] = {{"encoding-utf-16BE-without-header.bib", "Ü ist ein Umlaut"},
                                                       {"encoding-windows-1252-with-header.bib", "25° C"},
                                                       {"gbk.bib", "测试期刊"},
                                                       {"tiny-LE-noBOM.bib", "Christmas turkey"},
                                                       {"tiny-BE-withBOM.bib", "Christmas turkey"}};
  for (const auto& [file, part] : files) {
    const std::string text = decode_export(read_bytes(Path(LIBRARY_CORPUS_DIR) / "encoding" / file));
    EXPECT_THAT(text, HasSubstr(part)) << file;
    // That file's one entry has no title.
    EXPECT_EQ(parse_bibtex_entries(text).empty(), contains(file, "1252")) << file;
  }
}

TEST(Year, IsFourAdjacentDigitsInRange) {
  // A group out of range is passed over, so 0000 does not hide the 2019 behind it. In a longer run
  // of digits the first four count, which makes 20190519 the year 2019.
  for (const char* date : {"2019///", "c2019", "19th May 2019", "12/05/2019", "20190519", "0000-00-00 2019"}) {
    EXPECT_EQ(year_from_date(date), 2019) << date;
  }
  // 1799 and 2101 lie outside the range. In 312019 the run begins with 3120, which is out of
  // range, and the 2019 at its end is not picked out of the middle of a number.
  for (const char* date : {"", "1799", "2101", "19/05/20", "No. 312019"}) EXPECT_FALSE(year_from_date(date)) << date;
}

TEST_F(TextImport, ARecordJoinsThePaperThatWasGivenItsIdentifierLater) {
  upsert(Json::object({{"id", "lib:pdf"}, {"title", "scan"}, {"pdf_path", "/own.pdf"}, {"tags", TextList{"mine"}}}));
  // The identifiers are added after the paper was stored as lib:pdf. Its id therefore says nothing
  // about them, and the import has to match by the stored values. The DOI differs from the one in
  // the sample by its capitals.
  app.call("library_update_paper_meta", {{"paperId", "lib:pdf"}, {"doi", "10.1000/Ris"}, {"arxivId", "2401.00001"}});

  expect_members(import_tagged(kRis)["papers"][0],
                 R"({"id": "lib:pdf", "pdf_path": "/own.pdf", "year": 2019, "tags": ["mine", "a; b", "RIS"]})"_json);
  // Joins by the arXiv id alone, as this record has neither a DOI nor the same title.
  EXPECT_EQ(upsert(R"({"title": "Preprint", "arxiv_id": "2401.00001"})"_json)["id"], "lib:pdf");

  // A record that brings another PDF stays apart, and from then on is the one named after the DOI.
  EXPECT_EQ(upsert(R"({"title": "T", "doi": "10.1000/ris", "pdf_path": "/new.pdf"})"_json)["id"], "doi:10.1000/ris");
  EXPECT_EQ(import_tagged(kRis)["papers"][0]["id"], "doi:10.1000/ris");
}

TEST_F(TextImport, MapsTheFieldsOfEachFormat) {
  // The words around the entry are ignored and do not end up in the stored BibTeX, which is
  // compared with the sample character by character below.
  const Json bib = app.call("library_import_bibtex", {{"bibText", fmt::format("before {} after", kBibtex)}})[0];
  // The organization fills in for a missing publisher.
  expect_members(bib, R"({"id": "doi:10.1000/bib", "title": "Deep \"Nets", "venue": "", "year": 2020, "issue": "3",
      "authors": ["Doe, Jane", "Example Consortium"], "publisher": "Org", "entry_type": "article",
      "tags": ["BibTeX导入"]})"_json);
  EXPECT_EQ(bib["bibtex"], kBibtex);
  EXPECT_THAT(bib["gbt7714"].text(), StartsWith("DOE J, Example Consortium. Deep \"Nets[J]."));

  const Json ris = import_tagged(kRis);
  expect_members(ris, R"({"detectedFormat": "ris", "importedCount": 2, "skippedCount": 1})"_json);
  // The keyword line "a; b" stays a single tag in RIS, while the EndNote sample below is split
  // into three. The pages are put together from SP and EP.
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
    // Replaces the tags from the first import, so the ones found later were either set here or
    // added by the second import.
    app.call("library_update_paper_meta", {{"paperId", id}, {"tags", TextList{"mine", "RIS"}}, {"notes", "read"}});
  }
  import_all();

  // Sorting by id gives bib, enw, ris. The user's tags stay in front, and only new ones are added:
  // the RIS paper had "mine" and "RIS", the import brings "a; b" and "RIS", so just "a; b" joins
  // them.
  EXPECT_THAT(library().reader()->query<std::string>("SELECT tags_json FROM papers WHERE notes = 'read' ORDER BY id"),
              ElementsAre(R"(["mine","RIS","BibTeX导入"])", R"(["mine","RIS","深度学习","图像分割","综述","CNKI/ENW"])",
                          R"(["mine","RIS","a; b"])"));
  EXPECT_EQ(count("papers WHERE doi IS NOT NULL"), 3);
  // The thesis without a DOI must be recognised by other means, or the second import would make it
  // two.
  EXPECT_EQ(count("papers WHERE doi IS NULL"), 1);
}

TEST_F(TextImport, BibtexAcceptsTheGeneratedEntries) {
  import_all();
  test::put_file(app.home() / "refs.bib", join(texts_at(papers(), "bibtex"), "\n"));
  // Written by hand so that no LaTeX run is needed. The star cites each entry of refs.bib.
  test::put_file(app.home() / "paper.aux", "\\citation{*}\n\\bibstyle{plain}\n\\bibdata{refs}\n");
  const auto result = run_process({.program = "bibtex", .args = {"paper"}, .cwd = app.home()});
  EXPECT_TRUE(result.success()) << result.out;
  const std::string list = read_bytes(app.home() / "paper.bbl");
  // Splitting gives one piece before the first \bibitem and then one for each of the four papers.
  EXPECT_EQ(split(list, "\\bibitem").size(), 1 + 4) << list;
  EXPECT_THAT(list, HasSubstr("计算机学报"));
}

TEST_F(TextImport, FilesPapersIntoACollectionThatExists) {
  const std::string id = app.call("library_create_collection", {{"name", "c"}})["id"].text();
  // An unknown collection does not make the import fail; the papers are stored but filed nowhere,
  // which the list below confirms by holding the EndNote paper alone.
  EXPECT_EQ(import_tagged(kRis, "unknown")["importedCount"], 2);
  import_tagged(kEndNote, " " + id);
  EXPECT_EQ(app.call("library_list_collections")[0]["paperIds"], R"(["doi:10.1000/enw"])"_json);
  EXPECT_EQ(count("papers"), 3);
}

TEST_F(TextImport, ASecondImportOfAFileWithoutIdentifiersChangesNothing) {
  // None of these entries has an identifier, and two share title and year while writing the author
  // in different order.
  constexpr char kTwins[] = R"(@book{a, title = {Same}, author = {Doe, Jane}, year = 1986}
@book{b, title = {Same}, author = {Jane Doe}, year = 1986, note = {full}} @misc{c, title = {Other}})";
  app.call("library_import_bibtex", {{"bibText", kTwins}});
  app.call("library_update_paper_meta", {{"paperId", papers()[0]["id"]}, {"venue", "Edited"}, {"notes", "mine"}});
  import_tagged("TY  - BOOK\nTI  - Other\nER  - ");
  // Taken after one full round of both imports and the user's edit, because the first RIS record
  // may still change what is stored. The second round must then leave every field alone, including
  // the edited venue. Each round reads four records, yet three papers remain.
  const Json before = papers();
  app.call("library_import_bibtex", {{"bibText", kTwins}});
  import_tagged("TY  - BOOK\nTI  - Other\nER  - ");
  EXPECT_EQ(papers(), before);
  EXPECT_EQ(count("papers"), 3);
}

TEST_F(TextImport, RefusesAnExportWithoutRecords) {
  // The last text resembles RIS but has no dash after TI, so no title is found in it.
  for (const char* text : {"", "%X no title\n", "PMID- 123\nTI  title"}) {
    EXPECT_EQ(app.error("library_import_enw_ris", {{"content", text}}), "未解析到有效的 RIS 或 EndNote 条目") << text;
  }
}

TEST_F(TextImport, ReadsTheCollectedRisAndEndNoteFiles) {
  size_t records = 0;
  for (const auto& entry : std::filesystem::directory_iterator(Path(LIBRARY_CORPUS_DIR) / "ris")) {
    const std::string text = read_bytes(entry.path());
    const TaggedExport parsed = parse_tagged_export(text, "");
    // Some files test other tags alone and hold no title.
    EXPECT_EQ(parsed.papers.empty(), !contains_any(text, {"TI  -", "T1  -", "%T"})) << entry.path().filename();
    for (const LibraryPaperInput& paper : parsed.papers) EXPECT_FALSE(is_blank(paper.title));
    records += parsed.papers.size();
  }
  // The total is only printed and not checked, so files can be added to the folder without
  // changing a number here.
  fmt::print("RIS and EndNote records read: {}\n", records);
  const auto science = parse_tagged_export(read_bytes(Path(LIBRARY_CORPUS_DIR) / "ris/RisImporterTestScience.ris"), "");
  expect_members(Json(science.papers.at(0)), R"({"venue": "Acta Materialia", "year": 2016})"_json);
  // Normalized before the comparison, so the form in which the file writes its DOI does not
  // matter.
  EXPECT_EQ(paper::normalize_doi(science.papers.at(0).doi.value_or("")), "10.1016/j.actamat.2016.09.028");
  const auto pmc = parse_tagged_export(read_bytes(Path(LIBRARY_CORPUS_DIR) / "ris/RisImporterTest6.ris"), "");
  expect_members(Json(pmc.papers.at(0)), R"({"venue": "The Scientific World Journal", "year": 2013})"_json);
}

TEST_F(TextImport, StoresAllOrNothing) {
  // The trigger refuses only the second paper, at a time when the first has already been inserted.
  // The count of zero at the end therefore shows that the first was rolled back.
  run_sql("CREATE TRIGGER refuse BEFORE INSERT ON papers WHEN new.title = 'B' BEGIN SELECT RAISE(ABORT, 'no'); END");
  EXPECT_EQ(app.error("library_import_bibtex", {{"bibText", "@a{k, title = A} @a{k, title = B}"}}),
            "Failed to upsert paper: no");
  EXPECT_EQ(app.error("library_import_bibtex", {{"bibText", "@a{k}"}}), "未解析到有效的 BibTeX 条目");
  EXPECT_EQ(count("papers"), 0);
}

}  // namespace
}  // namespace orvanta::library
