// Unpacks a LaTeX template, which is someone else's ZIP archive, into one new folder. An archive that is too large, or
// holds a link, a repeated name or a path that could leave the folder, is refused and leaves nothing behind.
#pragma once

#include "base/path.h"

namespace orvanta::templates {

/// Makes "template-<name>-<10 digits>" in `destination`, and returns the main file relative to `destination`: the one
/// that `main_file_hint` names inside the archive, else the likeliest that has a \documentclass.
std::string install_template_package(const Path& destination, std::string_view archive, std::string_view name,
                                     const std::optional<std::string>& main_file_hint);

}  // namespace orvanta::templates
