#include "commands/literature/search/ranking.h"
#include "commands/paper/arxiv.h"
#include "commands/paper/classification.h"
#include "commands/paper/identifiers.h"
#include "commands/paper/markup.h"
#include "commands/paper/references.h"
#include "literature_test.h"

namespace orvanta::literature {
namespace {

using Table = std::vector<std::pair<std::string, std::string>>;

/// "-" stands for no result.
void expect_table(std::optional<std::string> (*function)(std::string_view), const Table& table) {
  // The input goes into the failure message because a row of the table has no name of its own.
  for (const auto& [input, expected] : table) EXPECT_EQ(function(input).value_or("-"), expected) << input;
}

TEST(PaperRecord, LeavesOutWhatIsAbsentAndReadsItselfBack) {
  const Json bare = paper::NerithPaper{};
  // The count pins what is written even for an empty record, so a new field that is written
  // without a value changes it.
  EXPECT_EQ(bare.members().size(), 14);
  const Json full = paper::NerithPaper{.pdf_candidates = {{"u", "f", "s"}}, .relation = "r", .is_retracted = true};
  // Inside a candidate an unknown size is written as null, not left out.
  EXPECT_EQ(full["pdf_candidates"].dump(), R"([{"url":"u","file_name":"f","source":"s","size_bytes":null}])");
  EXPECT_EQ(Json(full.get<paper::NerithPaper>()), full);

  for (const char* key : {"pdf_candidates", "is_retracted", "bibtex"}) {
    Json damaged = bare;
    // Each pass damages a fresh copy, so the one null is what makes the reading fail.
    damaged.set(key, nullptr);
    EXPECT_THROW(damaged.get<paper::NerithPaper>(), Error) << key;
  }
}

TEST(Identifiers, AreReducedToOneForm) {
  // Prefixes come off one after the other: the first input loses its outer spaces, the link, then
  // the label and the space behind it, and Ä is lowered too. The rest must start like a DOI and
  // have a slash after the prefix. A DOI inside a sentence is not searched for.
  expect_table(paper::normalize_doi, {{" https://doi.org/doi: 10.1/Äb ", "10.1/äb"},
                                      {"https://dx.doi.org/10.1/x", "10.1/x"},
                                      {"http://dx.doi.org/10.1016/J.X", "10.1016/j.x"},
                                      {"http://doi.acm.org/10.1145/1.2", "10.1145/1.2"},
                                      {"DOI: 10.1/x", "10.1/x"},
                                      {"Doi:10.1/x", "10.1/x"},
                                      {"{{10.1/x}}", "10.1/x"},
                                      {"doi.org/10.1/x", "10.1/x"},
                                      {"fg6rf9", "-"},
                                      {"10.1000", "-"},
                                      {"see 10.1/x", "-"}});
  // Version, file ending and query are dropped, but the form is not checked. In "rev2" the v2
  // follows a letter, not a digit, and stays.
  expect_table(paper::normalize_arxiv_id, {{"http://arxiv.org/pdf/2101.00001v2.pdf?x", "2101.00001"},
                                           {"arXiv:solv-int/9901001v11", "solv-int/9901001"},
                                           {"rev2", "rev2"},
                                           {"arxiv.org/abs/", "-"}});
  // Stricter than the function above: the version is kept in lower case, and a wrong number of
  // digits or a foreign host gives no result.
  expect_table(paper::canonical_arxiv_id, {{"HTTPS://www.arxiv.org/html/2401.12345V2/#S1", "2401.12345v2"},
                                           {"arxiv: math.AG/0601001.PDF", "math.AG/0601001"},
                                           {"2401.1234567", "-"},
                                           {"hep-th/990100", "-"},
                                           {"https://example.org/abs/2401.12345", "-"}});
  EXPECT_EQ(paper::normalize_title_key("Über  the 图-Nets, II!"), "überthe图netsii");
  EXPECT_EQ(paper::doi_link("10.1/a(1)<b>#c?d"), "https://doi.org/10.1/a(1)%3Cb%3E%23c%3Fd");
  // With dot segments in the DOI its slashes are escaped as well; otherwise a browser would
  // resolve them and ask for another path.
  EXPECT_EQ(paper::doi_link("10.1/../../x"), "https://doi.org/10.1%2F..%2F..%2Fx");
}

TEST(References, FollowTheKindOfPaper) {
  paper::NerithPaper paper{.title = "On 50% of A & B_{x}~.",
                           .authors = {"Jane Q. Doe", "Wei Li"},
                           .year = 2015,
                           .venue = "Graphs",
                           .doi = "10.1/{x}",
                           .url = "https://e.org/{a}",
                           .entry_type = " Proceedings-Article ",
                           .volume = " ",
                           .issue = "3",
                           .pages = "45-67"};
  // The key joins surname, year and a title word; this title has no word that qualifies, so
  // "paper" stands in. The entry type is matched without its spaces and case, and it sends the
  // venue to booktitle. The blank volume is left out. Braces would upset BibTeX, so they are
  // escaped in the title, dropped from the DOI and percent-encoded in the link.
  EXPECT_EQ(paper::build_bibtex_entry(paper), R"(@inproceedings{doe2015paper,
  title = {On 50\% of A \& B\_\{x\}\textasciitilde{}.},
  author = {Jane Q. Doe and Wei Li},
  year = {2015},
  booktitle = {Graphs},
  number = {3},
  pages = {45-67},
  doi = {10.1/x},
  url = {https://e.org/%7Ba%7D},
})");
  // This format takes the text unescaped. The title's own full stop gives way to the type mark,
  // and without a volume the issue follows the year directly.
  EXPECT_EQ(paper::build_gbt7714_reference(paper),
            "DOE J Q, LI W. On 50% of A & B_{x}~[C]. Graphs, 2015(3): 45-67. DOI:10.1/{x}.");

  paper = {
      .title = "图网络 GNNs", .authors = {"张三", "B b", " ", "C c", "D d"}, .venue = "arXiv", .arxiv_id = "2101.1"};
  paper::fill_paper_references(paper);
  // A surname without Latin letters is replaced by "nerith" and a missing year by "nd"; the title
  // word is the first Latin one.
  EXPECT_THAT(paper.bibtex, StartsWith("@misc{nerithndgnns,"));
  EXPECT_THAT(paper.bibtex,
              AllOf(Not(HasSubstr("journal")), HasSubstr("eprint = {2101.1},\n  archivePrefix = {arXiv}")));
  // The blank author is skipped before counting, so three of the four real names are printed and 等
  // stands for the rest.
  EXPECT_EQ(paper.gbt7714, "张三, B B, C C, 等. 图网络 GNNs[EB/OL]. arXiv:2101.1, n.d..");
  EXPECT_EQ(paper::build_gbt7714_reference({.title = "T"}), "Anonymous. T[J]. Preprint, n.d..");
}

TEST(References, FindTheSurname) {
  // A comma settles the surname. Without one it is the last word, unless the first is all
  // capitals; "J.A." is capitals too, but its dots mark it as initials. Upper case can lengthen a
  // name, as ß becomes SS.
  expect_table(paper::format_gbt_author, {{"Smith, John Adam", "SMITH J A"},
                                          {"Smith,", "SMITH"},
                                          {"SMITH J.A.", "SMITH J A"},
                                          {"LI Wei", "LI W"},
                                          {"Ola-Mae Trenbrook", "TRENBROOK O"},
                                          {"J.-P. Quillan", "QUILLAN J P"},
                                          {"J.A. LI", "LI J A"},
                                          {"émile Weiß", "WEISS É"},
                                          {" ", "-"}});
}

TEST(Classification, GoesByVenueEntryTypeAndTitle) {
  // Preprint signs win over the title and the entry type. A survey title counts only along with a
  // venue, and an article entry type outweighs a venue that sounds like a conference.
  const std::pair<paper::NerithPaper, std::string> cases[] = {
      {{.title = "A Survey of X", .venue = "Nature"}, "review"},
      {{.title = "A Survey of X", .venue = "CoRR"}, "preprint"},
      {{.title = "A Survey of X"}, "-"},
      {{.venue = "SSRN Journal", .entry_type = "article"}, "preprint"},
      {{.venue = "Proceedings of the Academy", .entry_type = " Article "}, "journal"},
      {{.venue = "Proceedings of the Academy", .entry_type = "misc"}, "conference"},
      {{.venue = "CHI '24"}, "conference"},
      {{.venue = "CVPR2020"}, "conference"},
      {{.venue = "Machine Learning"}, "journal"},
      {{.arxiv_id = "1", .entry_type = "article"}, "preprint"},
  };
  for (const auto& [paper, type] : cases)
    EXPECT_EQ(paper::classify_publication_type(paper).value_or("-"), type) << Json(paper);
  // The marker has to open the title, after optional spaces; the same word further on is ordinary
  // text.
  EXPECT_TRUE(paper::has_retraction_marker(" RETRACTED ARTICLE: x") && paper::has_retraction_marker("【撤稿】x"));
  EXPECT_FALSE(paper::has_retraction_marker("Why it was retracted: x"));
}

TEST(Markup, KeepsComparisonSigns) {
  // The entity is escaped twice and is decoded twice. A "<" followed by a space does not open a
  // tag, so the comparison survives.
  EXPECT_EQ(paper::html_fragment_to_text("<jats:p>Deep   <i>nets</i> &amp;lt; (p < 0.05, n > 3)<!-- c --></jats:p>"),
            "Deep nets < (p < 0.05, n > 3)");
}

TEST(Merging, JoinsWhatALateRecordShowsToBeOnePaper) {
  // Records a and b share nothing until c arrives with the DOI of one and the arXiv id of the
  // other. Then d joins through the title of b, although the joined record is called "First". An
  // equal title does not join "other", whose DOI differs, nor does an equal DOI join "conflict",
  // whose arXiv id differs. Blank records have nothing to be matched by.
  const paper::Papers merged = paper::merge_paper_results({
      {.id = "a", .title = "First", .doi = "DOI:10.1/X", .source = "crossref", .publication_type = "journal"},
      {.id = "other", .title = "First", .doi = "10.1/y"},
      {.id = "b",
       .title = "Early title",
       .year = 2020,
       .arxiv_id = "2101.1v2",
       .abstract_text = "long",
       .source = "arxiv"},
      {.id = "c",
       .doi = "10.1/x",
       .arxiv_id = "2101.1",
       .abstract_text = "s",
       .citation_count = 7,
       .pdf_candidates = {{"u"}},
       .source = "arxiv+dblp",
       .is_retracted = true,
       .publication_type = "preprint"},
      {.id = "d", .title = "EARLY title!", .venue = "V", .source = "pubmed"},
      {.id = "conflict", .doi = "10.1/x", .arxiv_id = "9999.9"},
      {.id = "blank"},
      {.id = "blank too"},
  });
  EXPECT_THAT(column(merged, "id"), ElementsAre("a", "other", "conflict", "blank", "blank too"));
  // Gaps are filled from the later records, and "arxiv" is listed once though two records name it.
  // The reference must be written after the joining, since its year comes from b and its venue
  // from d.
  expect_members(merged[0], R"({"title": "First", "year": 2020, "venue": "V", "abstract_text": "long", "pdf_url": "u",
    "citation_count": 7, "is_retracted": true, "publication_type": "journal", "source": "crossref+arxiv+dblp+pubmed",
    "gbt7714": "Anonymous. First[J]. V, 2020. DOI:DOI:10.1/X."})"_json);
}

TEST(Ranking, ScoresAndExplains) {
  // A hyphenated word gives itself and its parts, less the one-letter "x". A Chinese run gives
  // overlapping pairs, so a single character gives nothing.
  EXPECT_THAT(tokenize_text("The -Drug-x-Target- 神经网络 a 图 GNN"),
              ElementsAre("drug-x-target", "drug", "target", "神经", "经网", "网络", "gnn"));

  // The input runs from worst to best, so keeping the given order would fail. The second query is
  // the one that matches.
  const auto ranked = rank_papers({{.title = "Other topic", .is_retracted = true},
                                   {.title = "Kernels", .abstract_text = "graph", .citation_count = 99},
                                   {.title = "Graph kernels", .year = 2025, .citation_count = 4999, .pdf_url = "u"}},
                                  {"unrelated", "Graph kernels"});
  Texts lines;
  // The plain format prints a score in full, so two decimals here show that the score itself is
  // rounded.
  for (const RankedPaper& hit : ranked) lines.push_back(fmt::format("{} {}", hit.score, hit.relevance_reason));
  // Worked by hand: relevance is 0.430 + 0.22 for the first and 0.361 for the second.
  EXPECT_THAT(lines, ElementsAre("0.73 标题精确命中短语 · 高被引(4999) · 2025前沿",
                                 "0.36 标题命中 kernels · 摘要补命中 1 词", "0.05 已撤稿降权"));
  EXPECT_EQ(rank_papers({{.title = "The model"}}, {"the model"}).at(0).score, 0.45);
}

}  // namespace
}  // namespace orvanta::literature
