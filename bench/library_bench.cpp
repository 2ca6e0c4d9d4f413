/*
 * Measures the paper library: BibTeX import against pandoc, a full listing against the sqlite3
 * shell, search against its bare SQL, and the database size against the raw vectors. The papers,
 * page texts and vectors are synthetic and drawn from one shared generator. Each benchmark opens
 * an app of its own, and the listing, search and size benchmarks fill its library before they
 * measure.
 */
#include <random>

#include "base/text.h"
#include "commands/library/search/page_index.h"
#include "commands/library/store/vectors.h"
#include "platform/process.h"
#include "support/report.h"
#include "support/test_app.h"

namespace orvanta::bench {
namespace {

using namespace library;

// The fixed seed repeats the same data from run to run. The state is shared, so an extra draw in
// one benchmark, or another order of benchmarks, changes the data of those that follow.
std::mt19937 generator(1);

/// Words from a vocabulary in which, as in prose, a few are very common.
std::string prose(size_t words) {
  // Raising 9999 to an even random exponent crowds the low numbers: 0 gives w0001 and 0.5 gives
  // w0099, so about half of all words come from the first 99. Each word takes six bytes with its
  // space.
  std::uniform_real_distribution<double> exponent(0, 1);
  std::string text;
  while (words-- > 0) text += fmt::format("w{:04} ", static_cast<int>(std::pow(9999, exponent(generator))));
  return text;
}

std::vector<double> random_vector(size_t dimension) {
  // Independent normal elements make vectors that point evenly in all directions, without
  // clusters.
  std::normal_distribution<double> element;
  std::vector<double> numbers(dimension);
  for (double& number : numbers) number = element(generator);
  return numbers;
}

std::string bibliography(int entries) {
  std::string text;
  for (int i = 0; i < entries; ++i) {
    // The number goes into both the key and the DOI, which keeps entries distinct. An entry comes
    // to roughly 800 bytes, 588 of them prose, so 5,000 entries make about 4 MB.
    text += fmt::format(
        "@article{{key{0},\n  title = {{{1}}},\n  author = {{Doe, Jane and Roe, Richard and Poe, Edgar}},\n"
        "  journal = {{Journal of Results}},\n  year = {{2020}},\n  volume = {{12}},\n  pages = {{1--20}},\n"
        "  doi = {{10.1000/{0}}},\n  abstract = {{{2}}}\n}}\n\n",
        i, prose(10), prose(88));
  }
  return text;
}

double program_millis(const CommandLine& command) {
  return median_millis(3, [&] {
    // Without this check a program that stops at once with an error would pass for a fast one.
    if (!run_process(command).success()) fail("{} failed", command.program);
  });
}

void bibtex_import() {
  test::TestApp app;
  const std::string text = bibliography(5'000);
  // Runs ahead of the import, so that it starts with no papers and does not meet those of the run
  // before.
  const auto empty_library = [&] { app.app().state<LibraryState>().writer().db->execute("DELETE FROM papers"); };
  const double import = command_millis(app, "library_import_bibtex", {{"bibText", text}}, empty_library);
  const Path file = test::put_file(app.home() / "all.bib", text);
  report({.name = "library_import_bibtex, 5,000 entries in 4 MB",
          .ours = import,
          .comparison = "pandoc",
          .theirs = program_millis({.program = "pandoc", .args = {"-f", "bibtex", "-t", "csljson", file}}),
          .target = 1.0 / 8});
  // Three bytes a piece make the flood as long as the sound file, to within two bytes, so the two
  // times can be compared. Each piece opens an entry that is never closed; a parser that searched
  // to the end of the text from each one would take quadratic time. The command is expected to
  // answer with an error.
  const std::string flood = join(TextList(text.size() / 3, "@a{"), "");
  report({.name = "library_import_bibtex, 4 MB of unterminated entries",
          .ours = command_millis(app, "library_import_bibtex", {{"bibText", flood}}, nullptr, Reply::Kind::error),
          .comparison = "the sound file",
          .theirs = import,
          .target = 1});
}

void listing() {
  test::TestApp app;
  app.call("library_import_bibtex", {{"bibText", bibliography(40'000)}});
  const std::string sql = "SELECT * FROM papers ORDER BY updated_at DESC";
  report({.name = "library_list_papers, 40,000 papers",
          .ours = command_millis(app, "library_list_papers", {}),
          .comparison = "sqlite3 -json",
          .theirs = program_millis({.program = "sqlite3", .args = {"-json", library_paths().database, sql}}),
          .target = 3});
}

void index_papers(LibraryState& library, int papers, int chunks_each, size_t dimension) {
  for (int i = 0; i < papers; ++i) {
    std::vector<PageTextInput> pages;
    std::vector<std::vector<double>> embeddings;
    // Pages count from 1, and the two lists grow together, so each page has the embedding at its
    // own position. The totals in the reports take each page as one chunk: 2,500 papers of 40
    // pages are 100,000 chunks.
    for (int page = 1; page <= chunks_each; ++page) {
      pages.push_back({page, prose(130)});
      embeddings.push_back(random_vector(dimension));
    }
    library_index_paper_pages(library, library_upsert_paper(library, {.title = prose(8)}).id, pages, embeddings);
  }
}

void search() {
  constexpr size_t kDimension = 256;
  // The three words run from common to rare in the generated prose, and the command below is asked
  // for the same three.
  constexpr std::string_view kKeywords = R"(
    SELECT c.content FROM paper_chunks_fts JOIN paper_chunks c ON c.id = paper_chunks_fts.rowid
    WHERE paper_chunks_fts MATCH 'w0040 OR w0300 OR w2000' ORDER BY bm25(paper_chunks_fts) LIMIT 40)";
  constexpr std::string_view kVectors = R"(
    WITH nearest AS (SELECT chunk_id, distance FROM paper_chunk_vecs WHERE embedding MATCH ?1 AND k = 40)
    SELECT c.content FROM nearest JOIN paper_chunks c ON c.id = nearest.chunk_id ORDER BY distance)";

  test::TestApp app;
  LibraryState& library = app.app().state<LibraryState>();
  index_papers(library, 2'500, 40, kDimension);
  const auto embedding = random_vector(kDimension);
  const auto bare_sql = [&] {
    const Lease db = library.reader();
    db->query<std::string>(kKeywords);
    // Narrowing the numbers and packing them into a blob is timed along with the SQL.
    db->query<std::string>(kVectors, embedding_blob(narrow_to_embedding(embedding)));
  };
  report({.name = "library_search_chunks, 100,000 chunks",
          .ours = command_millis(app, "library_search_chunks",
                                 {{"query", "w0040 w0300 w2000"}, {"queryEmbedding", embedding}}),
          .comparison = "its bare SQL",
          .theirs = median_millis(7, bare_sql),
          .target = 1.5});
}

void size_on_disk() {
  constexpr int kPapers = 300;
  constexpr int kChunksEach = 40;
  constexpr size_t kDimension = 1536;
  test::TestApp app;
  index_papers(app.app().state<LibraryState>(), kPapers, kChunksEach, kDimension);
  app.restart();  // Closing folds the write-ahead log into the file.
  // The raw vectors alone are 300 * 40 * 1536 * 4 bytes, which is about 73.7 MB.
  report({.name = "library of 300 papers with 12,000 vectors: size",
          .ours = static_cast<double>(file_info(library_paths().database).size) / 1e6,
          .comparison = "the raw vectors",
          .theirs = kPapers * kChunksEach * kDimension * sizeof(float) / 1e6,
          .target = 3,
          .unit = "MB"});
}

}  // namespace

void run_benchmarks() {
  bibtex_import();
  listing();
  search();
  size_on_disk();
}

}  // namespace orvanta::bench
