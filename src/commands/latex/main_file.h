// Which .tex file of a workspace is the manuscript: the one named, else the one saved with the template selection, else
// one of the usual names, else the likeliest that a search finds. Nothing here writes.
#pragma once

#include "base/record.h"

namespace orvanta::latex {

inline constexpr std::string_view kTemplateSelectionFile = ".opencode/orvanta/paper-template.json";

struct PaperTemplateSelection {
  std::string main_file;
  std::optional<std::string> compiler;
};
ORVANTA_RECORD(PaperTemplateSelection, snake_case, main_file, compiler)

/// Trims a path argument and removes a Windows verbatim prefix.
std::string clean_path_argument(std::string_view text);

/// Every "\" as "/".
std::string with_forward_slashes(std::string_view path);

/// TeX reads an argument that starts with "-", "&" or "\" as an option, a format or a command.
bool is_misread_by_tex(std::string_view argument);

bool starts_with_drive(std::string_view path);

/// Absolute, on a drive, or with a ".." component; "\" counts as a separator.
bool leaves_folder(std::string_view path);

/// True when a line of the source holds \documentclass outside a comment.
bool has_documentclass(std::string_view source);

/// The canonical path of a relative .tex name inside `root`. The file need not exist.
Path validate_tex_file_name(const Path& root, std::string_view name);

PaperTemplateSelection validate_template_selection(const Path& root, std::string_view main_file,
                                                   const std::optional<std::string>& compiler);

/// Nothing when the selection is missing, damaged or no longer valid.
std::optional<PaperTemplateSelection> read_paper_template_selection(const Path& root);

/// The selection's engine, if the selection is for exactly this relative path.
std::optional<std::string> saved_compiler_for_main_file(const Path& root, std::string_view main_file);

/// The canonical path of an existing file; nothing when the workspace has no .tex file. A preferred file that is
/// refused or missing is an error.
std::optional<Path> resolve_main_tex_file(const Path& root, const std::optional<std::string>& preferred = {});

/// The files that the search would choose among by name alone when nothing names the main file: more than one with
/// \documentclass, as near the root as the nearest. Empty when the choice is clear.
std::vector<std::string> competing_main_files(const Path& root);

/// The session's main file if it wins over the template selection, which holds until that file is edited or compiled.
std::optional<std::string> resolve_paper_template_selection(const Path& root,
                                                            const std::optional<std::string>& session_main_file);

}  // namespace orvanta::latex
