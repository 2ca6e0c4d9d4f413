// Picks the figures worth showing on a slide out of a paper's arXiv HTML page: the first figure and the diagrams that
// give an overview come first.
#pragma once

#include "commands/literature/state.h"

namespace orvanta::literature {

struct PaperFigureRequestItem {
  std::string paper_id;
  std::string paper_title;
  size_t paper_index = 0;
  std::optional<std::string> url;
  std::optional<std::string> arxiv_id;
};
ORVANTA_RECORD(PaperFigureRequestItem, snake_case, paper_id, paper_title, paper_index, url, arxiv_id)

struct PaperFigure {
  std::string paper_id;
  std::string paper_title;
  size_t paper_index = 0;
  std::string image_url;
  std::string caption;
  /// The base address of the page.
  std::string source;
};
ORVANTA_RECORD(PaperFigure, snake_case, paper_id, paper_title, paper_index, image_url, caption, source)

/// The id that the item gives or its address holds. It need not be well-formed.
std::optional<std::string> arxiv_id_of_item(const PaperFigureRequestItem& item);

/// Best first.
std::vector<PaperFigure> extract_html_figures(std::string_view page, std::string page_url,
                                              const PaperFigureRequestItem& item, size_t limit);

/// Two figures of each paper that has an HTML version, in the order of the items.
std::vector<PaperFigure> nerith_extract_paper_figures(LiteratureState& state,
                                                      const std::vector<PaperFigureRequestItem>& items);

}  // namespace orvanta::literature
