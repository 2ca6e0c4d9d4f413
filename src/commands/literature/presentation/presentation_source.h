// All that slides are made from, out of a paper's arXiv HTML version: headings, text, figures and tables.
#pragma once

#include "commands/literature/presentation/figures.h"

namespace orvanta::literature {

struct PaperTable {
  std::string caption;
  std::vector<std::vector<std::string>> rows;

  Json to_json() const { return Json::array({caption, rows}); }
};

struct PresentationSource {
  /// With the version that the figures belong to, when their addresses tell.
  std::string version_url;
  std::vector<std::string> sections;
  std::string text;
  bool truncated = false;
  std::vector<PaperFigure> figures;
  std::vector<PaperTable> tables;
};
ORVANTA_RECORD(PresentationSource, snake_case, version_url, sections, text, truncated, figures, tables)

/// Nothing for a paper without such a version. The DOI serves to find the arXiv id when the item has none.
std::optional<PresentationSource> nerith_presentation_source(LiteratureState& state, const PaperFigureRequestItem& item,
                                                             const std::optional<std::string>& doi);

}  // namespace orvanta::literature
