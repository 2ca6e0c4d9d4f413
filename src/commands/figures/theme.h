// A workspace's figure theme: the venue preset, palette, column width, fonts, strokes and resolution that every figure
// of its manuscript shares. It lives in `.nerith/figure_theme.json`, read afresh by each figure tool.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/path.h"
#include "base/record.h"
#include "shell/app.h"

namespace orvanta::figures {

/// The default is the nature preset, bar its time.
struct FigureTheme {
  std::string venue_preset = "nature";
  std::string palette = "nature";
  double column_width_mm = 183.0;
  double height_ratio = 0.58;
  std::string font_family = "Arial, Helvetica, 'Microsoft YaHei', 'Noto Sans CJK SC', sans-serif";
  double base_font_pt = 7.5;
  double title_font_pt = 9.0;
  double line_width_pt = 1.0;
  uint32_t dpi = 600;
  std::vector<std::string> accent_colors;
  uint64_t updated_at_ms = 0;
};
ORVANTA_RECORD(FigureTheme, snake_case | or_default, venue_preset, palette, column_width_mm, height_ratio, font_family,
               base_font_pt, title_font_pt, line_width_pt, dpi, accent_colors, updated_at_ms)

/// A name of no preset, the empty one included, gives the nature preset.
FigureTheme figure_theme_preset(std::string_view name);
/// A name of no palette gives the nature colours.
std::vector<std::string> palette_colors(std::string_view name);

/// Nothing when the file is missing, unreadable or not a valid theme; callers say what they use instead.
std::optional<FigureTheme> load_figure_theme(const Path& workspace);
/// The theme as the figure tools hand it on: its keys sorted, as every free object's are.
Json serialize_figure_theme(const FigureTheme& theme);

/// "get" or "set" with their overrides, for the agent's tool and the page's two commands alike.
Json run_figure_theme_action(const std::string& workspace_dir, const Json& arguments);

/// The page's commands.
Json nerith_figure_theme_get(App& app, const std::string& workspace_dir);
Json nerith_figure_theme_set(App& app, const std::string& workspace_dir, const Json& input);

}  // namespace orvanta::figures
