/*
 * Finds the figures of a paper in its HTML page and ranks them by caption and position.
 * fetch_arxiv_figures works out the paper's id and tries arXiv's page, then the ar5iv mirror.
 * extract_html_figures walks the page figure by figure, takes the longest caption and the images
 * not met before, and sorts them by score. A paper whose pages fail or hold no figures adds
 * nothing to the result and does not stop the others.
 */
#include "commands/literature/presentation/figures.h"

#include <set>

#include "base/concurrently.h"
#include "base/deployment.h"
#include "base/text.h"
#include "commands/literature/presentation/html_slice.h"
#include "commands/literature/sources/client.h"
#include "commands/paper/arxiv.h"
#include "commands/paper/markup.h"

namespace orvanta::literature {
namespace {

constexpr size_t kFiguresPerPaper = 2;
constexpr size_t kMinCaptionChars = 8;
constexpr size_t kMaxCaptionChars = 224;
constexpr std::string_view kDecorations[] = {"logo", "orcid", "icon", "badge", "license", "cc-", "creative", "spacer"};
constexpr std::string_view kFirstFigureOpenings[] = {"figure 1", "fig. 1", "fig 1"};
constexpr std::string_view kOverviewWords[] = {"overview", "architecture", "framework", "pipeline",
                                               "workflow", "illustration", "system"};

/// `tail` follows "/abs/" or the like, and may go on into the files of a page.
std::optional<std::string> id_in_path(std::string_view tail) {
  tail = trim_end(tail.substr(0, tail.find_first_of("?#")), "/");
  // Ids in the old style contain a slash themselves, so the whole tail is tried first and then its
  // first two segments: "hep-th/9901001/x1.png" is cut to "hep-th/9901001".
  if (auto id = paper::canonical_arxiv_id(tail)) return id;
  std::vector<std::string_view> segments = split(tail, "/");
  std::erase(segments, "");
  if (segments.empty()) return std::nullopt;
  keep_first(segments, 2);
  if (auto id = paper::canonical_arxiv_id(join(segments, "/"))) return id;
  // The last resort is the first segment, unchecked apart from being non-blank. Callers that need
  // a well-formed id must check it themselves.
  return non_blank(without_trailing(segments.front(), ".pdf"));
}

/// The next outermost figure, with the figures nested in it.
std::optional<HtmlSlice> take_figure(HtmlSlice& page) {
  if (!page.take_until("<figure")) return std::nullopt;
  const HtmlSlice start = page;
  // Each pass consumes one closing tag and adds the figures opened before it. With two panels
  // inside a figure the depth goes 1, 2, 1, 2, 1, 0, and the last closing tag is the outer one. A
  // figure that is never closed ends the search.
  for (size_t depth = 1; depth > 0; --depth) {
    auto stretch = page.take_until("</figure>");
    if (!stretch) return std::nullopt;
    while (stretch->take_until("<figure")) ++depth;
  }
  // The slice begins just after the opening "<figure" and runs through its closing tag; the length
  // is what page has lost since start was copied.
  return start.part(0, start.text().size() - page.text().size());
}

/// A figure of several panels has a short caption for each, and a long one for the whole.
std::string longest_caption(HtmlSlice figure) {
  std::string longest;
  size_t longest_chars = 0;
  while (figure.enter("<figcaption")) {
    const auto closed = figure.take_until("</figcaption>");
    std::string caption = paper::html_fragment_to_text(closed.value_or(figure).text());
    // Of captions with equal length the last one wins.
    if (const size_t chars = char_count(caption); chars >= longest_chars) {
      longest = std::move(caption);
      longest_chars = chars;
    }
    if (!closed) break;
  }
  return longest;
}

std::optional<Url> image_address(const HtmlSlice& tag, const Url& base) {
  const std::string source = paper::decode_html_entities(trim(tag.attribute("src")));
  const std::string lower = ascii_lower(source);
  const bool is_formula = lower.ends_with(".svg") && contains(tag.lower(), "ltx_math");
  // Skips inline data, site decorations recognised by their file names, and formulas rendered as
  // SVG.
  if (lower.empty() || lower.starts_with("data:") || contains_any(lower, kDecorations) || is_formula)
    return std::nullopt;
  // arXiv's newer pages write "2401.12345v2/x1.png", which is meant from the folder above the page.
  const auto folder = split_once(source, "/");
  // Resolved against a page at "/html/2401.12345v2/", such a source would repeat the folder, so it
  // is joined from "/html/" instead.
  const bool names_paper = base.host == deployment::kArxivHost && folder && paper::canonical_arxiv_id(folder->first);
  return if_possible([&] { return base.join(names_paper ? "/html/" + source : source); });
}

std::vector<std::string> new_images(HtmlSlice figure, const Url& base, std::set<std::string>& seen) {
  std::vector<std::string> images;
  while (figure.take_until("<img")) {
    const auto tag = figure.take_until(">");
    if (!tag) break;
    // The set is shared by all figures of a page, so an image that appears again later is listed
    // only where it came first.
    if (const auto url = image_address(*tag, base); url && seen.insert(url->text).second) images.push_back(url->text);
  }
  return images;
}

int caption_score(std::string_view caption) {
  const std::string lower = to_lower(caption);
  const auto keywords =
      std::ranges::count_if(kOverviewWords, [&](std::string_view word) { return contains(lower, word); });
  // "Figure 1: Overview of the system" gets 85 + 2 × 18 = 121, and a later caption without any of
  // the words gets 50.
  return (starts_with_any(lower, kFirstFigureOpenings) ? 85 : 50) + 18 * static_cast<int>(keywords);
}

std::vector<PaperFigure> fetch_arxiv_figures(const LiteratureClient& client, const PaperFigureRequestItem& item) {
  const auto id = arxiv_id_of_item(item);
  if (!id) return {};
  for (const std::string& url : {paper::arxiv_link("html", *id), paper::ar5iv_link(*id)}) {
    const auto figures = if_possible([&] {
      // The slash makes the address a folder, against which the relative image addresses of the
      // page resolve.
      HttpResponse response = client.get_ok(url + "/");
      return extract_html_figures(read_body_text(response), response.url().text, item, kFiguresPerPaper);
    });
    if (figures && !figures->empty()) return *figures;
  }
  return {};
}

}  // namespace

std::optional<std::string> arxiv_id_of_item(const PaperFigureRequestItem& item) {
  // An id given outright wins over the address, which is searched only when the field is missing
  // or blank.
  if (auto id = non_blank(paper::without_arxiv_label(item.arxiv_id.value_or("")))) return id;
  const std::string url = item.url.value_or("");
  for (std::string_view view : {"abs", "pdf", "html"}) {
    const auto parts = split_once(url, fmt::format("{}/{}/", deployment::kArxivHost, view));
    if (auto id = parts ? id_in_path(parts->second) : std::nullopt) return id;
  }
  return std::nullopt;
}

std::vector<PaperFigure> extract_html_figures(std::string_view page, std::string page_url,
                                              const PaperFigureRequestItem& item, size_t limit) {
  // Without the slash the last segment would be replaced when joining: "x1.png" on
  // ".../html/2401.12345v2" would become ".../html/x1.png".
  if (!page_url.ends_with('/') && !page_url.ends_with(".html")) page_url += '/';
  const auto base = Url::try_parse(page_url);
  if (!base) return {};

  const std::string lower_page = ascii_lower(page);
  HtmlSlice rest(page, lower_page);
  std::set<std::string> seen;
  // Sorted from the highest score down. A multimap keeps entries with equal keys in the order of
  // insertion, so ties and the panels of one figure stay in page order.
  std::multimap<int, PaperFigure, std::greater<>> by_score;
  int lateness = 0;
  while (const auto figure = take_figure(rest)) {
    const std::string caption(first_chars(longest_caption(*figure), kMaxCaptionChars));
    // Comes before new_images, so a figure without a real caption neither claims its images nor
    // makes later figures count as later.
    if (char_count(caption) < kMinCaptionChars) continue;
    const std::vector<std::string> images = new_images(*figure, *base, seen);
    // Each earlier figure with new images costs 3 points. A fourth figure whose caption has one
    // overview word gets 50 + 18 - 9 = 59 and still beats a plain first one with 50.
    const int score = caption_score(caption) - lateness;
    for (size_t i = 0; i < images.size() && i < limit; ++i) {
      // The total counts all new images of the figure even when the limit cuts the list: five
      // images with a limit of 2 give "[panel 1/5]" and "[panel 2/5]".
      const std::string label =
          images.size() == 1 ? caption : fmt::format("{} [panel {}/{}]", caption, i + 1, images.size());
      by_score.emplace(score,
                       PaperFigure{item.paper_id, item.paper_title, item.paper_index, images[i], label, page_url});
    }
    if (!images.empty()) lateness += 3;
  }
  std::vector<PaperFigure> figures;
  for (auto& [score, figure] : by_score) figures.push_back(std::move(figure));
  keep_first(figures, limit);
  return figures;
}

std::vector<PaperFigure> nerith_extract_paper_figures(LiteratureState& state,
                                                      const std::vector<PaperFigureRequestItem>& items) {
  const LiteratureClient client(state);
  std::vector<PaperFigure> figures;
  // The papers share one client, and each list is appended whole, so the figures of a paper stay
  // together.
  for (auto& found : map_concurrently(items, [&](const auto& item) { return fetch_arxiv_figures(client, item); })) {
    std::ranges::move(found, std::back_inserter(figures));
  }
  return figures;
}

}  // namespace orvanta::literature
