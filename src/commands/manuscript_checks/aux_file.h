// What the compiled PDF really holds, from the .aux files that LaTeX leaves beside the sources: its numbered figures
// and sections with their pages, and what each label resolved to. Whatever cannot be read is skipped.
#pragma once

#include <set>

#include "commands/manuscript_checks/sources.h"

namespace orvanta::manuscript_checks {

struct AuxEntry {
  /// These two are plain text and never empty.
  std::string number;
  std::optional<std::string> title;
  /// The name of the PDF's link target.
  std::optional<std::string> anchor;
  uint64_t page;
};

struct AuxData {
  std::vector<AuxEntry> figures;
  std::vector<AuxEntry> sections;
  std::map<std::string, AuxEntry> labels;
  /// These bound the reading, to 256 files and 4 MiB.
  std::set<Path> visited;
  size_t bytes_read = 0;
};

/// Adds the file at `path`, and those it names with \@input, to `data`. Only `permitted` files are read.
void parse_aux_file(const ManuscriptSources& sources, const Path& path, const std::set<Path>& permitted, AuxData& data);

/// The same from the main file's .aux, with those beside the sources permitted.
AuxData read_manuscript_aux(const ManuscriptSources& sources);

}  // namespace orvanta::manuscript_checks
