/*
 * Builds the preview of a file by looking up its extension in a table whose row names the kind and
 * the function that fills the item. Text and tables are previewed from their beginning, PDF and
 * Word files by name alone, and bibliographies by the papers parsed from them. Identifiers are
 * searched for in the preview or the file name, not in the rest of the file.
 */
#include "commands/library/import/scan_item.h"

#include <re2/re2.h>

#include <ranges>

#include "base/files.h"
#include "base/text.h"
#include "commands/library/import/bibtex_parser.h"
#include "commands/library/import/export_encoding.h"
#include "commands/paper/identifiers.h"

namespace orvanta::library {
namespace {

constexpr size_t kMaxReadBytes = 256 * 1024;
constexpr size_t kTextPreviewChars = 2600;
constexpr size_t kTablePreviewLines = 12;
constexpr size_t kTablePreviewChars = 2400;
constexpr size_t kTableHeaderChars = 240;
constexpr size_t kBibPreviewEntries = 15;
constexpr size_t kMaxBibPapers = 40;

/// Only the first "10." is tried.
std::optional<std::string> detect_doi_in_text(const std::string& text) {
  // The run is greedy and takes closing punctuation along: from "(10.1000/xyz)." it captures
  // "10.1000/xyz).", which the trimming below reduces to "10.1000/xyz".
  static const RE2 pattern(R"((10\.[A-Za-z0-9()\-./:;_]*))");
  std::string run;
  if (!RE2::PartialMatch(text, pattern, &run)) return std::nullopt;
  return paper::normalize_doi(trim_end(run, ").;"));
}

std::optional<std::string> detect_arxiv_id_in_text(const std::string& text) {
  // RE2 has no lookaround, so the neighbouring characters are matched too and the group picks out
  // the number. "2301.12345" is found; "2301.123456" is not, because of its sixth digit.
  static const RE2 pattern(R"((?:^|[^A-Za-z0-9.])(\d{4}\.\d{4,5})(?:$|[^A-Za-z0-9.]))");
  std::string id;
  if (!RE2::PartialMatch(text, pattern, &id)) return std::nullopt;
  return id;
}

void detect_identifiers(ExploreScanItem& item, const std::string& text) {
  item.detected_doi = detect_doi_in_text(text);
  item.detected_arxiv = detect_arxiv_id_in_text(text);
}

// The byte limit can cut a character in two, hence the repair to valid UTF-8.
std::string read_beginning(const Path& file) { return to_valid_utf8(read_bytes(file, kMaxReadBytes)); }

void preview_name(ExploreScanItem& item) {
  // A file name need not be UTF-8; file_name then already holds its replacement.
  const std::string stem = is_valid_utf8(item.path.stem().native()) ? item.path.stem().native() : item.file_name;
  item.preview_text = replace_all(stem, "_", " ");
  // Uses the stem with its underscores, which a DOI may contain and which a space would cut short.
  detect_identifiers(item, stem);
}

void preview_text(ExploreScanItem& item) {
  // Line ends are unified before the cut, so that "\r" does not use up the character limit.
  item.preview_text = first_chars(replace_all(read_beginning(item.path), "\r\n", "\n"), kTextPreviewChars);
  detect_identifiers(item, item.preview_text);
}

void preview_table(ExploreScanItem& item) {
  const std::string text = read_beginning(item.path);
  // The lines are views into text, which must stay alive until the preview is built.
  std::vector<std::string_view> lines = split_lines(text);
  // Blank lines go first, so that one at the top is not taken for the header and none is counted
  // as a row.
  std::erase_if(lines, is_blank);
  const std::string_view header = lines.empty() ? "" : first_chars(lines.front(), kTableHeaderChars);
  const std::string body = join(lines | std::views::take(kTablePreviewLines), "\n");
  // The header is not a row: 13 lines give 12. The maximum keeps an empty file at 0 instead of
  // wrapping around. For a file beyond the read limit the count covers only the part read.
  item.preview_text = fmt::format("[数据表共约 {} 行数据 | 表头: {}]\n{}", std::max<size_t>(lines.size(), 1) - 1,
                                  header, first_chars(body, kTablePreviewChars));
  detect_identifiers(item, item.preview_text);
}

void preview_bibliography(ExploreScanItem& item) {
  // Takes the raw bytes, not read_beginning, because the encoding must be recognized before
  // anything is turned into UTF-8.
  item.bib_papers = parse_bibtex_entries(decode_export(read_bytes(item.path, kMaxReadBytes)));
  keep_first(item.bib_papers, kMaxBibPapers);
  TextList lines;
  for (const LibraryPaperInput& paper : item.bib_papers | std::views::take(kBibPreviewEntries)) {
    // A paper without a year is listed with "(0)".
    lines.push_back(fmt::format("- {} ({})", paper.title, paper.year.value_or(0)));
  }
  item.preview_text = join(lines, "\n");
}

// One row per extension, written in lower case and without a dot, as the lookup in build_scan_item
// compares it.
struct FileType {
  std::string_view extension;
  ScanKind kind;
  void (*preview)(ExploreScanItem&);
};

// clang-format off
constexpr FileType kFileTypes[] = {
    {"md",    ScanKind::document, preview_text},
    {"txt",   ScanKind::document, preview_text},
    {"tex",   ScanKind::document, preview_text},
    {"log",   ScanKind::document, preview_text},
    {"docx",  ScanKind::document, preview_name},
    {"json",  ScanKind::dataset,  preview_text},
    {"jsonl", ScanKind::dataset,  preview_text},
    {"csv",   ScanKind::dataset,  preview_table},
    {"tsv",   ScanKind::dataset,  preview_table},
    {"pdf",   ScanKind::pdf,      preview_name},
    {"bib",   ScanKind::bibtex,   preview_bibliography},
};
// clang-format on

}  // namespace

std::optional<ExploreScanItem> build_scan_item(const Path& file) {
  const FileType* type = std::ranges::find(kFileTypes, lower_extension(file), &FileType::extension);
  if (type == std::end(kFileTypes)) return std::nullopt;
  return if_possible([&] {
    const std::string name = file.filename();
    // The path and name must be in the item before preview runs, since the preview functions read
    // them from it.
    ExploreScanItem item{file, is_valid_utf8(name) ? name : "unknown", type->kind, file_info(file).size};
    type->preview(item);
    return item;
  });
}

}  // namespace orvanta::library
