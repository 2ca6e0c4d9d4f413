// Jumps between a source line and its place in the PDF, by asking the synctex program about the index that every
// compile writes. Errors that the page acts on start with a code such as "SYNCTEX_FILE_MISSING: ".
#pragma once

#include "base/record.h"
#include "commands/fs/project.h"
#include "commands/latex/state.h"

namespace orvanta::latex {

/// In points from the page's top left corner: the spot (x, y) and the box around it, which stands on (h, v).
struct PdfLocation {
  uint32_t page = 0;
  double x = 0, y = 0, h = 0, v = 0, width = 0, height = 0;
};
ORVANTA_RECORD(PdfLocation, snake_case, page, x, y, h, v, width, height)

struct SourceLocation {
  /// Absolute. It can lie outside the project, in a class or package.
  Path file;
  uint32_t line = 0;
  uint32_t column = 0;
};
ORVANTA_RECORD(SourceLocation, snake_case, file, line, column)

PdfLocation latex_synctex_view(LaTeXCompilationState& state, fs::ProjectState& project, const std::string& tex_path,
                               uint32_t line, uint32_t column, const std::string& pdf_path);

SourceLocation latex_synctex_edit(LaTeXCompilationState& state, fs::ProjectState& project, const std::string& pdf_path,
                                  uint32_t page, double x, double y);

}  // namespace orvanta::latex
