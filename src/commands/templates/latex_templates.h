// Brings LaTeX templates into the open project. Each command names the project that the page is showing, and is refused
// when another has been opened since, also while a package was downloading.
#pragma once

#include "base/record.h"
#include "commands/fs/project.h"

namespace orvanta::templates {

/// Unpacks a catalogue entry or a user's ZIP file, at the project's root or among its reference templates, and returns
/// its main file relative to the project.
std::string writing_template_import_latex(App& app, fs::ProjectState& project, const Path& project_path,
                                          const std::optional<std::string>& id, const std::optional<Path>& zip_path,
                                          std::optional<bool> reference_only);

/// Records which file is the paper, and its engine.
void writing_template_select_paper(fs::ProjectState& project, const Path& project_path, const std::string& main_file,
                                   const std::optional<std::string>& compiler);

struct PreparedTemplate {
  Path workspace;
  std::string folder;
  /// These two are relative to `workspace`.
  std::string main_file;
  std::string template_file;
};
ORVANTA_RECORD(PreparedTemplate, camel_case, workspace, folder, main_file, template_file)

/// Makes a formatting copy of the project and adds `template_content` to it, or without that the catalogue entry.
PreparedTemplate writing_template_prepare_latex(App& app, fs::ProjectState& project, const Path& project_path,
                                                const Path& source_file, const std::string& template_id,
                                                const std::optional<std::string>& template_content);

}  // namespace orvanta::templates
