// Imports bibliographies that other people wrote, the ones TeX Live ships and the test files of other reference
// managers, and measures them against an independent reader: how many entries agree on year, venue and DOI, that no
// shown field keeps TeX markup, and that importing again changes nothing.
#include <regex>

#include "commands/library/import/bibtex_parser.h"
#include "commands/library/import/tagged_parser.h"
#include "commands/paper/identifiers.h"
#include "library_fixture.h"
#include "platform/process.h"

namespace orvanta::library {
namespace {

const Path kCorpus = Path(LIBRARY_CORPUS_DIR);

/// One bibliography, in one or more pieces read as one text (a file of macros before the file that uses them).
struct Bibliography {
  std::string name;
  std::vector<Path> pieces;
};

std::optional<Path> tex_file(const std::string& name) {
  const auto found = run_process({.program = "kpsewhich", .args = {name}});
  const std::string path(trim(found.out));
  if (!found.success() || path.empty()) return std::nullopt;
  return Path(path);
}

std::vector<Bibliography> bibliographies() {
  std::vector<Bibliography> list;
  const auto add_tex = [&](std::string name, std::vector<std::string> files) {
    Bibliography bibliography{std::move(name), {}};
    for (const std::string& file : files) {
      if (const auto path = tex_file(file)) bibliography.pieces.push_back(*path);
    }
    if (bibliography.pieces.size() == files.size()) list.push_back(std::move(bibliography));
  };
  add_tex("xampl", {"xampl.bib"});
  add_tex("biblatex-examples", {"biblatex-examples.bib"});
  add_tex("tugboat", {"tugboat.bib"});
  add_tex("IEEEexample", {"IEEEabrv.bib", "IEEEexample.bib"});
  add_tex("texbook1", {"texbook1.bib"});
  add_tex("amsj", {"amsj.bib"});
  // The documentation tree keeps the APA style's examples compressed.
  const Path documentation =
      Path(trim(run_process({.program = "kpsewhich", .args = {"-var-value", "TEXMFDIST"}}).out)) /
      "doc/latex/biblatex-apa/biblatex-apa-test-references.bib.gz";
  if (std::filesystem::exists(documentation)) list.push_back({"biblatex-apa-test-references", {documentation}});
  for (const auto& entry : std::filesystem::directory_iterator(kCorpus / "bib")) {
    list.push_back({entry.path().filename().string(), {entry.path()}});
  }
  return list;
}

std::string read_pieces(const Bibliography& bibliography) {
  std::string text;
  for (const Path& piece : bibliography.pieces) {
    const bool compressed = piece.extension() == ".gz";
    text += compressed ? run_process({.program = "gzip", .args = {"-dc", piece.string()}}).out : read_bytes(piece);
    text += "\n";
  }
  return text;
}

/// The independent reading: pandoc's CSL JSON by citation key.
std::map<std::string, Json> reference_reading(const std::string& text, const Path& folder) {
  test::put_file(folder / "reference.bib", text);
  const auto result =
      run_process({.program = "pandoc", .args = {"-f", "biblatex", "-t", "csljson", "reference.bib"}, .cwd = folder});
  std::map<std::string, Json> by_key;
  if (!result.success()) return by_key;
  const Json items = Json::parse(result.out);
  for (const Json& item : items.items()) by_key[ascii_lower(item["id"].text())] = item;
  return by_key;
}

std::string citation_key(std::string_view bibtex) {
  const size_t opening = bibtex.find_first_of("{(");
  return ascii_lower(trim(bibtex.substr(opening + 1, bibtex.find(',') - opening - 1)));
}

/// Compared as their letters and digits, since the two readers differ in case and in "Proc." against "Proc".
std::string comparable(std::string_view text) { return paper::normalize_title_key(text); }

struct Agreement {
  size_t compared = 0;
  size_t agreed = 0;
  std::vector<std::string> differences;

  void count(bool same, std::string difference) {
    ++compared;
    agreed += same;
    if (!same && differences.size() < 8) differences.push_back(std::move(difference));
  }
  double share() const { return compared == 0 ? 1 : static_cast<double>(agreed) / static_cast<double>(compared); }
};

struct Figures {
  size_t entries = 0;
  size_t found_by_reference = 0;
  Agreement year, venue, doi;
  size_t markup_fields = 0;
  std::vector<std::string> markup_examples;
};

void compare(const LibraryPaperInput& paper, const Json& item, Figures& figures) {
  ++figures.found_by_reference;
  const std::string key = citation_key(paper.bibtex.value_or(""));
  if (const Json& year = item["issued"]["date-parts"][0][0]; year.is_number()) {
    figures.year.count(paper.year == year.as_int(),
                       fmt::format("{}: {} / {}", key, paper.year.value_or(0), year.dump()));
  }
  if (const auto venue = non_blank(item["container-title"].text())) {
    const std::string ours = paper.venue.value_or("");
    figures.venue.count(comparable(ours) == comparable(*venue), fmt::format("{}: {} / {}", key, ours, *venue));
  }
  // A short DOI such as "fg6rf9" names no DOI that the library could store or compare.
  if (const auto doi = paper::normalize_doi(item["DOI"].text())) {
    const auto ours = paper::normalize_doi(paper.doi.value_or(""));
    figures.doi.count(ours == doi, fmt::format("{}: {} / {}", key, ours.value_or("-"), *doi));
  }
}

/// A control word or a brace outside math.
bool holds_markup(std::string_view text) {
  static const std::regex math(R"(\$[^$]*\$)");
  static const std::regex markup(R"(\\[A-Za-z]+|[{}])");
  const std::string outside_math = std::regex_replace(std::string(text), math, "");
  return std::regex_search(outside_math, markup);
}

/// A brace that the entry writes as "\{" is a character of the title, not markup.
void check_display_fields(const LibraryPaperInput& paper, Figures& figures) {
  if (contains_any(paper.bibtex.value_or(""), {"\\{", "\\}"})) return;
  TextList fields = paper.authors;
  for (const auto& field : {std::optional(paper.title), paper.venue, paper.publisher, paper.volume, paper.issue}) {
    if (field) fields.push_back(*field);
  }
  for (const std::string& field : fields) {
    if (!holds_markup(field)) continue;
    ++figures.markup_fields;
    if (figures.markup_examples.size() < 8) figures.markup_examples.push_back(field);
  }
}

class Corpus : public LibraryTest {
 protected:
  Json stored_rows() {
    return Json(library().reader()->query<std::string>("SELECT json_array(" + std::string(kColumns) +
                                                       ") FROM papers ORDER BY id"));
  }

  static constexpr std::string_view kColumns =
      "id, title, authors_json, year, venue, doi, arxiv_id, abstract_text, citation_count, bibtex, gbt7714, "
      "tags_json, notes, created_at, updated_at, entry_type, volume, issue, pages, publisher";
};

TEST_F(Corpus, BibliographiesReadAsAnIndependentReaderReadsThemAndImportOnce) {
  Figures total;
  for (const Bibliography& bibliography : bibliographies()) {
    const std::string text = read_pieces(bibliography);
    const auto reference = reference_reading(text, app.home());
    Figures figures;
    const auto entries = parse_bibtex_entries(text);
    figures.entries = entries.size();
    for (const LibraryPaperInput& paper : entries) {
      check_display_fields(paper, figures);
      if (const auto item = reference.find(citation_key(paper.bibtex.value_or(""))); item != reference.end()) {
        compare(paper, item->second, figures);
      }
    }

    const size_t before = stored_rows().items().size();
    if (entries.empty()) continue;
    app.call("library_import_bibtex", {{"bibText", text}});
    const Json first = stored_rows();
    app.call("library_import_bibtex", {{"bibText", text}});
    EXPECT_EQ(stored_rows(), first) << bibliography.name << ": a second import changed the library";

    // A paper that an earlier bibliography brought already is no new paper.
    fmt::print("{:<28} entries {:>5}  new {:>5}  reference {:>5}  year {}/{}  venue {}/{}  doi {}/{}  markup {}\n",
               bibliography.name, figures.entries, first.items().size() - before, figures.found_by_reference,
               figures.year.agreed, figures.year.compared, figures.venue.agreed, figures.venue.compared,
               figures.doi.agreed, figures.doi.compared, figures.markup_fields);
    for (const Agreement* agreement : {&figures.year, &figures.venue, &figures.doi}) {
      for (const std::string& difference : agreement->differences) fmt::print("    differs  {}\n", difference);
    }
    for (const std::string& example : figures.markup_examples) fmt::print("    markup   {}\n", example);

    for (auto [sum, part] :
         {std::pair{&total.year, &figures.year}, {&total.venue, &figures.venue}, {&total.doi, &figures.doi}}) {
      sum->compared += part->compared;
      sum->agreed += part->agreed;
    }
    total.entries += figures.entries;
    total.found_by_reference += figures.found_by_reference;
    total.markup_fields += figures.markup_fields;
  }
  fmt::print(
      "all: entries {}, found by the reference {}, year {:.2f} %, venue {:.2f} %, doi {:.2f} %, fields with "
      "markup {}\n",
      total.entries, total.found_by_reference, 100 * total.year.share(), 100 * total.venue.share(),
      100 * total.doi.share(), total.markup_fields);
  EXPECT_GE(total.year.share(), 0.99);
  EXPECT_GE(total.venue.share(), 0.99);
  EXPECT_GE(total.doi.share(), 0.99);
  EXPECT_EQ(total.markup_fields, 0);
}

}  // namespace
}  // namespace orvanta::library
