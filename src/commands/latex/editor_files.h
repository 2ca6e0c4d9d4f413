// The editor's two questions about one folder of the open project: which file is the main one, and which by-products of
// a compile can go. Unlike main_file.h, detection looks into no subfolder and leaves a close call to the user.
#pragma once

#include "base/record.h"
#include "commands/fs/project.h"

namespace orvanta::latex {

enum class DetectionMethod { configured, single_file, auto_detected, ambiguous, none };
ORVANTA_ENUM(DetectionMethod, configured, single_file, auto_detected, ambiguous, none)

struct MainFileDetection {
  std::optional<std::string> main_file;
  std::vector<std::string> tex_files;
  DetectionMethod detection_method;
  bool needs_user_input;
  std::string message;
};
ORVANTA_RECORD(MainFileDetection, snake_case, main_file, tex_files, detection_method, needs_user_input, message)

MainFileDetection latex_detect_main_file(fs::ProjectState& project, const std::string& directory,
                                         const std::optional<std::string>& configured_main_file);

/// Deletes regular files only; the PDF and its SyncTeX index stay.
void latex_clean_aux_files(fs::ProjectState& project, const std::string& directory, const std::string& main_file);

/// The open project's root as it resolves now.
Path latex_project_root(const fs::ProjectState& project);

/// A path argument of a LaTeX command, cleaned and confined to the open project.
Path resolve_project_argument(const fs::ProjectState& project, std::string_view argument);

}  // namespace orvanta::latex
