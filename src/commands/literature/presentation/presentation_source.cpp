/*
 * Gathers what is needed to build slides from a paper: its text, section headings, figures and
 * tables, all taken from a single download of its arXiv HTML page. The arXiv id comes from the
 * item or, failing that, from the open-access addresses that OpenAlex lists for the DOI. No id or
 * no HTML version gives nullopt, while a failed request or an oversized page is an error. The text
 * and figures come from the neighbouring extractors; tables are read here with HtmlSlice.
 */
#include "commands/literature/presentation/presentation_source.h"

#include "base/deployment.h"
#include "base/text.h"
#include "commands/literature/fulltext/plain_text.h"
#include "commands/literature/presentation/html_slice.h"
#include "commands/literature/sources/openalex.h"
#include "commands/paper/arxiv.h"
#include "commands/paper/identifiers.h"
#include "commands/paper/markup.h"

namespace orvanta::literature {
namespace {

constexpr size_t kMaxPageBytes = 4'000'000;
constexpr size_t kMaxTextChars = 220'000;
constexpr size_t kMaxFigures = 24;
constexpr size_t kMaxTables = 16;
constexpr size_t kMaxRows = 45;
constexpr size_t kMaxCells = 12;

// Unlike arxiv_id_of_item, this gives only ids that pass the canonical check, so a malformed one
// leads on to the look-up by DOI.
std::optional<std::string> canonical_id_of(const PaperFigureRequestItem& item) {
  return paper::canonical_arxiv_id(arxiv_id_of_item(item).value_or(""));
}

std::optional<std::string> resolve_arxiv_id(const LiteratureClient& client, PaperFigureRequestItem item,
                                            const std::optional<std::string>& doi) {
  if (auto id = canonical_id_of(item)) return id;
  const Json work = lookup_openalex_work(client, {.doi = doi});
  const Json& best = work["best_oa_location"];
  for (const Json& address : {best["pdf_url"], best["landing_page_url"], work["open_access"]["oa_url"]}) {
    const auto url = Url::try_parse(address.text());
    if (!url || url->host != deployment::kArxivHost) continue;
    // The item is this function's own copy, so its address can be overwritten to have the
    // candidate parsed like any other, and the caller's item stays as it was.
    item.url = url->text;
    if (auto id = canonical_id_of(item)) return id;
  }
  return std::nullopt;
}

std::vector<std::string> read_cells(HtmlSlice row) {
  std::vector<std::string> cells;
  while (cells.size() < kMaxCells) {
    // Header and data cells can be mixed in a row, so whichever opens first is read next. A
    // missing tag gives npos, the largest value, and so loses the comparison; when both are
    // missing, enter fails and the loop ends.
    const bool is_header = row.lower().find("<th") < row.lower().find("<td");
    const auto cell =
        row.enter(is_header ? "<th" : "<td") ? row.take_until(is_header ? "</th>" : "</td>") : std::nullopt;
    if (!cell) break;
    cells.push_back(paper::html_fragment_to_text(cell->text()));
  }
  return cells;
}

std::optional<PaperTable> read_table(HtmlSlice figure) {
  // Searched on a copy, so the caption may stand above or below the table. The last caption in the
  // slice is the one used.
  HtmlSlice last_caption = figure.from_last("<figcaption");
  const auto caption = last_caption.enter("<figcaption") ? last_caption.take_until("</figcaption>") : std::nullopt;
  auto body = figure.enter("<table") ? figure.take_until("</table>") : std::nullopt;
  // A figure that holds a picture has no table and is dropped here, as is a table without a
  // caption.
  if (!caption || !body) return std::nullopt;

  PaperTable table{.caption = paper::html_fragment_to_text(caption->text())};
  for (std::optional<HtmlSlice> row; table.rows.size() < kMaxRows && (row = body->take_until("</tr>"));) {
    // Also skips whatever stands before the row, such as "<thead", which read_cells would
    // otherwise take for a "<th" cell.
    if (!row->take_until("<tr")) continue;
    if (auto cells = read_cells(*row); !cells.empty()) table.rows.push_back(std::move(cells));
  }
  if (table.rows.empty()) return std::nullopt;
  return table;
}

std::vector<PaperTable> extract_tables(std::string_view page) {
  const std::string lower_page = ascii_lower(page);
  HtmlSlice rest(page, lower_page);
  std::vector<PaperTable> tables;
  for (std::optional<HtmlSlice> stretch; tables.size() < kMaxTables && (stretch = rest.take_until("</figure>"));) {
    // Cutting at each closing tag and going back to the last opening one gives the innermost
    // figure, so tables set side by side in one figure are read separately. take_figure in
    // figures.cpp does the opposite and keeps nested figures together.
    if (auto table = read_table(stretch->from_last("<figure"))) tables.push_back(std::move(*table));
  }
  return tables;
}

// The folder in an image address can name the version that the page shows, as in "2401.12345v2",
// even if the id was given without one. Only a folder that matches the paper's id after
// normalization is used; otherwise the page's own address serves.
std::string version_address(const std::vector<PaperFigure>& figures, std::string_view id, const Url& page) {
  const std::string prefix = paper::arxiv_link("html", "");
  for (const PaperFigure& figure : figures) {
    const std::string_view folder = split(strip_prefix(figure.image_url, prefix).value_or(""), "/").front();
    if (paper::normalize_arxiv_id(folder) == paper::normalize_arxiv_id(id)) return prefix + std::string(folder);
  }
  return std::string(trim_end(page.text, "/"));
}

}  // namespace

std::optional<PresentationSource> nerith_presentation_source(LiteratureState& state, const PaperFigureRequestItem& item,
                                                             const std::optional<std::string>& doi) {
  const LiteratureClient client(state);
  const auto id = resolve_arxiv_id(client, item, doi);
  if (!id) return std::nullopt;
  HttpResponse response = attempt("无法读取 arXiv HTML：", [&] {
    return client.send(client.prepare(paper::arxiv_link("html", *id), {.timeout = 25s}));
  });
  // For a paper without an HTML version, arXiv redirects to the abstract.
  if (!response.ok() || !paper::is_arxiv_html_address(response.url())) return std::nullopt;
  // The text, the figures and the tables are all read from this one repaired copy, so they
  // describe the same state of the page.
  const std::string page = to_valid_utf8(read_body_within(response, kMaxPageBytes, "arXiv HTML 超过可处理大小"));

  PlainFulltext fulltext = html_fulltext_to_text(page, kMaxTextChars);
  const std::vector<PaperFigure> figures = extract_html_figures(page, response.url().text, item, kMaxFigures);
  return PresentationSource{.version_url = version_address(figures, *id, response.url()),
                            .sections = std::move(fulltext.headings),
                            .text = std::move(fulltext.text),
                            .truncated = fulltext.truncated,
                            .figures = figures,
                            .tables = extract_tables(page)};
}

}  // namespace orvanta::literature
