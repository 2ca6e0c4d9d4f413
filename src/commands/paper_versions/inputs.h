// Which files make up a manuscript, and whether any of them has changed. Versions, project copies and archives all
// start from here. Every `root` is a canonical workspace folder.
#pragma once

#include "commands/paper_versions/input_map.h"

namespace orvanta::paper_versions {

struct PaperInputs {
  std::string main_rel;
  /// The key of the compiled PDF, when there is one.
  std::optional<std::string> pdf_rel;
  InputMap inputs;
};

/// A version also keeps the Word export and what its figures were drawn from.
enum class Companions { without, with };

/// What the sources name, and the compiled PDF.
PaperInputs collect_paper_inputs(const Path& root, const std::string& main_file, Companions companions);

/// What the engine itself reported reading: from the record that a saved version carries, else from its .fls file.
InputMap read_recorded_inputs(const Path& root, const std::string& main_rel);

/// Where that record lies for a main file.
Path inputs_record_path(const Path& main_file);

/// Both together, without companions.
PaperInputs collect_paper_inputs_with_recorded(const Path& root, const std::string& main_file);

/// A SHA-256 over the key and content of every input but the PDF. With `copy`, the files are read below that folder.
std::string compute_inputs_fingerprint(const PaperInputs& paper, const std::optional<Path>& copy = {});

}  // namespace orvanta::paper_versions
