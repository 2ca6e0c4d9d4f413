// A paper is adapted to a template on a copy, so that the manuscript itself stays as it is. The copy is a new folder
// "formatted-<12 digits>" in the workspace that holds the sources, figures, data and fonts, at most 128 MiB of them.
#pragma once

#include "commands/templates/staged_folder.h"

namespace orvanta::templates {

class FormattingCopy {
 public:
  /// Stages in `root` a copy of the tree at `source_root`, which holds `main_file`. All three are canonical.
  FormattingCopy(const Path& root, const Path& source_root, const Path& main_file);

  /// Where the copy is until it is published.
  const Path& path() const { return staging_.path(); }
  /// Relative to the copy.
  const std::string& main_file() const { return main_file_; }

  /// Puts the classes and styles found below a folder beside the main file, never over a file that is there.
  void copy_template_support_files(const Path& template_folder, size_t max_depth = SIZE_MAX) const;
  /// Returns the folder's name.
  std::string publish();

 private:
  StagedFolder staging_;
  std::string main_file_;
};

/// The agent's way to a copy, optionally with the support files of the folder that holds `template_file`. Returns the
/// copy's main file relative to the canonical `workspace`.
std::string prepare_latex_format(const Path& workspace, const std::optional<std::string>& main_file,
                                 const std::optional<std::string>& template_file);

}  // namespace orvanta::templates
