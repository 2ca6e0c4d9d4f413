// Gathers a manuscript the way LaTeX would read it, from the main file through \input and \include. The work is bounded
// (256 files, 32 levels, 16 MiB), and what goes wrong below the main file becomes a finding instead of an error.
#pragma once

#include "commands/manuscript_checks/issue.h"

namespace orvanta::manuscript_checks {

/// For one source file, for the flattened manuscript, and for all bibliographies together.
inline constexpr size_t kMaxSourceBytes = 4 * 1024 * 1024;

struct SourceFile {
  Path path;
  /// Up to \endinput or through \end{document}.
  std::string text;
};

/// All paths are canonical.
struct ManuscriptSources {
  Path root;
  std::optional<Path> main_file;
  std::string main_text;
  /// The main text with each included file in the place of its command.
  std::string combined_text;
  /// Each once, and before the file that includes it: the main file is the last.
  std::vector<SourceFile> files;
  std::vector<IntegrityIssue> issues;
};

/// A workspace without any .tex file gives empty sources.
ManuscriptSources collect_manuscript_sources(const Path& workspace,
                                             const std::optional<std::string>& preferred_main_file = {});

/// The folder that LaTeX runs in, and resolves file names against.
Path sources_base_dir(const ManuscriptSources& sources);

/// The existing .bib files that the sources declare. The evidence bibliography stands in for a missing references.bib.
std::vector<Path> find_bibliography_files(const ManuscriptSources& sources);

/// Skips a file that cannot be read or no longer fits.
std::string concat_tex_sources(const std::vector<Path>& paths);

}  // namespace orvanta::manuscript_checks
