// Where every SVG figure ends: the workspace's figures/ folder, as the source, a vector PDF, a PNG and on request a
// TIFF, with the layout check's first look at it. The agent's SVG conversion is its plainest user.
#pragma once

#include <string>

#include "base/json.h"
#include "base/path.h"
#include "commands/svg/outputs.h"

namespace orvanta::figures {

struct FigureExport {
  std::string svg;
  /// A safe base name, as `sanitize_output_name` gives.
  std::string output_name;
  svg::FigureRequest request;
};

/// Renders first, so a failure of the drawing leaves every file untouched.
Json export_svg_figure(const Path& workspace, const FigureExport& figure);

/// The agent's `nerith_convert_svg`: a workspace SVG file or inline markup, at the theme's resolution or the one asked.
Json convert_svg(const std::string& workspace_dir, const Json& arguments);

/// A file base name of letters, digits, "-" and "_"; `fallback` and a number when nothing of the name is left.
std::string sanitize_output_name(std::string_view name, std::string_view fallback);
/// A path that the agent gave relative to the workspace, refused when it could climb out of it.
Path resolve_workspace_relative(const Path& workspace, std::string_view relative);

}  // namespace orvanta::figures
