/*
 * Reads, changes and saves the look shared by a workspace's figures. A set starts from the preset
 * asked for, or else from the saved theme, or else from nature, lays the arguments over it and
 * writes the whole record back; a get reads the file and changes nothing. The two page commands
 * check the workspace scope and then join the agent's route in run_figure_theme_action, which
 * picks between get_theme and set_theme. The tables are constant and no theme is held in memory,
 * so the JSON file is the one state that passes between calls.
 */
#include "commands/figures/theme.h"

#include <algorithm>

#include "base/clock.h"
#include "base/files.h"
#include "base/text.h"
#include "commands/figures/arguments.h"
#include "commands/fs/atomic_write.h"
#include "commands/fs/path_guard.h"
#include "commands/workspace/scope.h"

namespace orvanta::figures {
namespace {

constexpr std::string_view kThemeFile = ".nerith/figure_theme.json";

constexpr std::string_view kStackA = "Arial, Helvetica, 'Microsoft YaHei', 'Noto Sans CJK SC', sans-serif";
constexpr std::string_view kStackB = "'Times New Roman', Arial, 'SimSun', serif";
constexpr std::string_view kStackC = "Arial, Helvetica, 'DejaVu Sans', 'Microsoft YaHei', sans-serif";
constexpr std::string_view kStackD = "'Microsoft YaHei', 'SimHei', 'Noto Sans CJK SC', Arial, sans-serif";
constexpr std::string_view kStackE = "Arial, 'Microsoft YaHei', 'DejaVu Sans', sans-serif";

struct Palette {
  std::string_view name;
  std::vector<std::string_view> colors;
};

// Names are lower case because callers lower the asked name before an exact match. The first entry
// doubles as the fallback of palette_colors, so nature has to stay at the front.
const Palette kPalettes[] = {
    {"nature", {"#E64B35", "#4DBBD5", "#00A087", "#3C5488", "#F39B7F", "#8491B4"}},
    {"okabe_ito", {"#0072B2", "#E69F00", "#009E73", "#D55E00", "#CC79A7", "#56B4E9", "#000000"}},
    {"science", {"#3B4992", "#EE0000", "#008B45", "#631879", "#008280", "#BB0021", "#5F559B"}},
    {"cell", {"#0073C2", "#EFC000", "#868686", "#CD534C", "#7AA6DC", "#003C67", "#8F7700"}},
    {"ieee", {"#00629B", "#FF5500", "#111111", "#5C6670", "#008542", "#BA0C2F"}},
    {"tol_muted", {"#332288", "#88CCEE", "#44AA99", "#117733", "#999933", "#DDCC77", "#CC6677", "#882255"}},
    {"viridis", {"#440154", "#414487", "#2A788E", "#22A884", "#7AD151", "#FDE725"}},
    {"nerith", {"#ff5500", "#111111", "#2b5c8f", "#008080", "#d97706", "#6b7280"}},
};

struct Preset {
  std::vector<std::string_view> names;
  /// Empty where the name given is stored.
  std::string_view stored;
  // Has to name a row of kPalettes: with another name the theme would keep that name but carry the
  // nature colours.
  std::string_view palette;
  double column_width_mm, height_ratio, base_font_pt, title_font_pt, line_width_pt;
  uint32_t dpi;
  std::string_view font_family;
};

// Nature has no row here: its name fails the search just as an unknown one does, and both end at
// kNature. Names are lower case to match the normalized key.
const Preset kPresets[] = {
    {{"science"}, "science", "science", 120.0, 0.62, 7.5, 9.0, 1.0, 600, kStackA},
    {{"cell"}, "cell", "cell", 174.0, 0.6, 7.5, 9.0, 1.0, 600, kStackA},
    {{"ieee"}, "ieee", "ieee", 88.9, 0.68, 8.0, 9.0, 1.1, 600, kStackB},
    {{"neurips", "iclr", "icml", "cvpr"}, "", "okabe_ito", 139.7, 0.58, 8.5, 10.0, 1.2, 300, kStackC},
    {{"cn_thesis", "nsfc", "gbt"}, "", "okabe_ito", 146.0, 0.62, 9.0, 10.5, 1.2, 600, kStackD},
    {{"nerith"}, "nerith", "nerith", 170.0, 0.62, 9.0, 11.0, 1.2, 600, kStackE},
};
const Preset kNature{{"nature"}, "nature", "nature", 183.0, 0.58, 7.5, 9.0, 1.0, 600, kStackA};

// The names offered to the caller, fewer than those accepted: iclr, icml and cvpr share the
// neurips row, nsfc and gbt the cn_thesis row, and these five work though they are absent here.
constexpr std::string_view kPresetNames[] = {"nature", "science", "cell", "ieee", "neurips", "cn_thesis", "nerith"};

std::string normalized(std::string_view name) { return ascii_lower(trim(name)); }

const Palette* find_palette(std::string_view name) {
  const auto found = std::ranges::find(kPalettes, name, &Palette::name);
  return found == std::end(kPalettes) ? nullptr : &*found;
}

std::vector<std::string> palette_names() {
  std::vector<std::string> names;
  for (const Palette& palette : kPalettes) names.emplace_back(palette.name);
  return names;
}

Path theme_path(const Path& workspace) { return workspace / std::string(kThemeFile); }

// Leaves the field as it was when the argument gives no number, and pulls a number outside the
// range to the nearer bound: a column_width_mm of 300 becomes 260, one of 20 becomes 45.
void clamp_into(double& field, const Json& arguments, std::string_view key, double low, double high) {
  if (const auto number = number_argument(arguments, key)) field = std::clamp(*number, low, high);
}

// An unknown palette is an error that lists the choices, whereas an unknown preset quietly becomes
// nature. The accent colours are replaced along with the name, so the two stay in step.
void apply_palette(FigureTheme& theme, const Json& arguments) {
  const auto name = text_argument(arguments, "palette");
  if (!name) return;
  const Palette* palette = find_palette(ascii_lower(*name));
  if (!palette) fail("不支持的 palette: {}，可选: {}", *name, join(palette_names(), ", "));
  theme.palette = palette->name;
  theme.accent_colors = palette_colors(palette->name);
}

/// A palette longer than this is no palette a reader can tell apart.
constexpr size_t kMaxAccentColors = 10;

void apply_accent_colors(FigureTheme& theme, const Json& arguments) {
  const Json* value = arguments.find("accent_colors");
  if (!value || !value->is_array()) return;
  std::vector<std::string> colors;
  for (const Json& item : value->items()) {
    const std::string_view color = trim(item.text());
    // Length 4 admits the form #abc and length 7 the form #aabbcc; #aabbccdd, nine characters
    // long, is dropped without an error.
    if (item.is_string() && color.starts_with('#') && (color.size() == 4 || color.size() == 7)) {
      colors.emplace_back(color);
    }
    // Counts accepted colours, so dropped entries use up no place.
    if (colors.size() == kMaxAccentColors) break;
  }
  // A list with no usable entry leaves the colours that the palette or the base theme gave.
  if (!colors.empty()) theme.accent_colors = std::move(colors);
}

// The palette comes first and accent_colors last, because apply_palette overwrites the accent
// colours: in the other order, a list given together with a palette would be lost.
void apply_overrides(FigureTheme& theme, const Json& arguments) {
  if (!arguments.is_object()) return;
  apply_palette(theme, arguments);
  clamp_into(theme.column_width_mm, arguments, "column_width_mm", 45, 260);
  clamp_into(theme.height_ratio, arguments, "height_ratio", 0.25, 1.6);
  if (const auto family = text_argument(arguments, "font_family")) theme.font_family = first_chars(*family, 160);
  clamp_into(theme.base_font_pt, arguments, "base_font_pt", 5, 16);
  clamp_into(theme.title_font_pt, arguments, "title_font_pt", 6, 20);
  clamp_into(theme.line_width_pt, arguments, "line_width_pt", 0.4, 3.5);
  if (const Json* dpi = arguments.find("dpi"); dpi && dpi->as_uint()) {
    // Clamped in 64 bits before narrowing: 4294967396 becomes 600, where casting first would wrap
    // it to 100 and end at 150.
    theme.dpi = static_cast<uint32_t>(std::clamp<uint64_t>(*dpi->as_uint(), 150, 600));
  }
  apply_accent_colors(theme, arguments);
}

// A missing or unusable file shows as configured false beside the nature preset, so the caller
// gets a complete theme either way.
Json get_theme(const Path& workspace) {
  const auto saved = load_figure_theme(workspace);
  return Json::object(
      {{"configured", saved.has_value()},
       {"path", kThemeFile},
       {"theme", serialize_figure_theme(saved.value_or(figure_theme_preset("nature")))},
       {"available_presets", Json(std::vector<std::string>(std::begin(kPresetNames), std::end(kPresetNames)))},
       {"available_palettes", Json(palette_names())}});
}

// A venue_preset drops the saved theme whole, earlier overrides included. Without one the
// overrides build on what is saved: after a set with dpi 300, a set with only a palette keeps the
// 300.
Json set_theme(const Path& workspace, const Json& arguments) {
  const auto preset = arguments.is_object() ? text_argument(arguments, "venue_preset") : std::nullopt;
  FigureTheme theme =
      preset ? figure_theme_preset(*preset) : load_figure_theme(workspace).value_or(figure_theme_preset("nature"));
  apply_overrides(theme, arguments);
  // A clock set before 1970 gives 0 instead of wrapping to a huge unsigned number.
  theme.updated_at_ms = static_cast<uint64_t>(std::max<int64_t>(0, now_unix_millis()));
  attempt("创建 .nerith 目录失败: ", [&] { create_dirs(workspace / ".nerith"); });
  attempt("写入 figure_theme.json 失败: ",
          [&] { fs::write_file_atomic(theme_path(workspace), Json(theme).dump_pretty()); });
  return Json::object(
      {{"status", "saved"},
       {"path", kThemeFile},
       {"theme", serialize_figure_theme(theme)},
       {"hint",
        "后续 nerith_run_data_plot 与 nerith_render_diagram 将自动继承此视觉主题，确保全稿配色、字号与栏宽一致。"}});
}

}  // namespace

std::vector<std::string> palette_colors(std::string_view name) {
  const Palette* palette = find_palette(ascii_lower(name));
  // Both branches are entries of the static table, so this reference copies nothing and stays
  // valid; the caller gets its own strings.
  const auto& colors = (palette ? *palette : kPalettes[0]).colors;
  return {colors.begin(), colors.end()};
}

FigureTheme figure_theme_preset(std::string_view name) {
  const std::string key = normalized(name);
  const auto found = std::ranges::find_if(kPresets, [&](const Preset& preset) { return is_one_of(key, preset.names); });
  const Preset& preset = found == std::end(kPresets) ? kNature : *found;
  // A row shared by several names stores the key that was asked for: "ICML" is kept as "icml" with
  // the neurips measures, while an unknown name is stored as "nature".
  return {.venue_preset = preset.stored.empty() ? key : std::string(preset.stored),
          .palette = std::string(preset.palette),
          .column_width_mm = preset.column_width_mm,
          .height_ratio = preset.height_ratio,
          .font_family = std::string(preset.font_family),
          .base_font_pt = preset.base_font_pt,
          .title_font_pt = preset.title_font_pt,
          .line_width_pt = preset.line_width_pt,
          .dpi = preset.dpi,
          .accent_colors = palette_colors(preset.palette),
          .updated_at_ms = static_cast<uint64_t>(std::max<int64_t>(0, now_unix_millis()))};
}

std::optional<FigureTheme> load_figure_theme(const Path& workspace) {
  // Each failure inside, from a missing file to a refused key, ends as an empty optional, so the
  // fail texts here do not reach the caller.
  return if_possible([&] {
    const std::string text = read_bytes(theme_path(workspace));
    if (!is_valid_utf8(text)) fail("not UTF-8");
    const Json saved = Json::parse(text, {.refuse_repeated_keys = true});
    if (!saved.is_object()) fail("not an object");
    // Saved values are laid over the full nature preset, not over a default FigureTheme, whose
    // accent_colors is empty. A file holding just a dpi of 300 thus loads as nature at 300 dpi
    // with its six colours.
    FigureTheme defaults = figure_theme_preset("nature");
    Json merged = Json(defaults);
    for (const auto& [key, value] : saved.members()) {
      // Keys that are not theme fields are passed over, so they do not spoil the load.
      if (merged.contains(key)) merged.set(key, value);
    }
    return merged.get<FigureTheme>();
  });
}

// Copying the members into a free object is what sorts them; the record itself is not reordered.
Json serialize_figure_theme(const FigureTheme& theme) {
  const Json record(theme);
  Json sorted = Json::object();
  for (const auto& [key, value] : record.members()) sorted.set(key, value);
  return sorted;
}

Json run_figure_theme_action(const std::string& workspace_dir, const Json& arguments) {
  const Path workspace = fs::resolve_path_within_root(workspace_dir, workspace_dir);
  const Json* action = arguments.find("action");
  // A missing action, or one that is not text, means a get, so such a call cannot write. Case and
  // outer blanks do not matter: " SET " is a set.
  const std::string name = action && action->is_string() ? normalized(action->text()) : "get";
  if (name == "get") return get_theme(workspace);
  if (name == "set") return set_theme(workspace, arguments);
  fail("不支持的 action: {}（请用 'get' 或 'set'）", name);
}

Json nerith_figure_theme_get(App& app, const std::string& workspace_dir) {
  workspace::check_workspace_scope(app, trim(workspace_dir));
  return run_figure_theme_action(workspace_dir, Json::object({{"action", "get"}}));
}

Json nerith_figure_theme_set(App& app, const std::string& workspace_dir, const Json& input) {
  workspace::check_workspace_scope(app, trim(workspace_dir));
  // Input that is not an object still saves: the current theme is written again with a new time.
  // The action is set last, so one in the input cannot turn this into a get.
  Json arguments = input.is_object() ? input : Json::object();
  arguments.set("action", "set");
  return run_figure_theme_action(workspace_dir, arguments);
}

}  // namespace orvanta::figures
