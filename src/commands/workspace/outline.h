// The figures and sections of the last compiled PDF, each with its page and with its place in the sources.
#pragma once

#include "commands/manuscript_checks/sources.h"

namespace orvanta::workspace {

/// Both or neither.
struct SourceLocation {
  std::optional<std::string> file;
  std::optional<uint64_t> line;
};

struct ManuscriptFigure : SourceLocation {
  std::string number;
  uint64_t page = 0;
  /// Empty for a figure that only the list of figures knows.
  std::string label;
  std::optional<std::string> caption;
  std::optional<std::string> destination;
};
ORVANTA_RECORD(ManuscriptFigure, snake_case, number, page, label, (caption, omit_empty), (destination, omit_empty),
               (file, omit_empty), (line, omit_empty))

struct ManuscriptSection : SourceLocation {
  std::string number;
  uint64_t page = 0;
  std::string title;
  std::optional<std::string> destination;
};
ORVANTA_RECORD(ManuscriptSection, snake_case, number, page, title, (destination, omit_empty), (file, omit_empty),
               (line, omit_empty))

struct ManuscriptOutline {
  /// By page.
  std::vector<ManuscriptFigure> figures;
  std::vector<ManuscriptSection> sections;
};

ManuscriptOutline read_manuscript_outline(const manuscript_checks::ManuscriptSources& sources);

}  // namespace orvanta::workspace
