// From a path written in a LaTeX source to a file that is safe to read. A refusal is an absent result, never an error.
#pragma once

#include <vector>

#include "base/path.h"

namespace orvanta::manuscript_checks {

/// Relative to `root` when the path lies under it, otherwise as it is.
std::string make_relative_slash_path(const Path& root, const Path& path);

/// The path without comments, blanks and quotes around it, if it is relative and built by no macro. It may hold "..".
std::optional<std::string> plain_relative_tex_path(std::string_view text);

/// The canonical path of a regular file inside `root`.
std::optional<Path> existing_file_in_workspace(const Path& root, const Path& path);

/// The PDF beside the main file.
std::optional<Path> locate_compiled_pdf(const Path& root, const std::optional<Path>& main_file);

/// The content as valid UTF-8; nothing when it cannot be read or is longer than `max_bytes`.
std::optional<std::string> read_text_file_bounded(const Path& path, size_t max_bytes);

/// The same for a file inside `root`, where any refusal gives an empty text.
std::string read_workspace_text(const Path& root, const Path& path, size_t max_bytes);

/// The folders in the argument of \graphicspath.
std::vector<Path> parse_graphics_path(std::string_view argument, const Path& base);

/// The extensions in the argument of \DeclareGraphicsExtensions, without their dots.
std::vector<std::string> parse_graphics_extensions(std::string_view argument);

}  // namespace orvanta::manuscript_checks
