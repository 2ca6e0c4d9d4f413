// Statistical figures: the page's Python worker draws them; this side lends it the workspace's figure theme and, on
// request, turns the SVG it saved into a print TIFF.
#include <cmath>

#include "base/files.h"
#include "base/text.h"
#include "commands/figures/theme.h"
#include "commands/fs/atomic_write.h"
#include "commands/fs/path_guard.h"
#include "commands/fs/workspace.h"
#include "commands/svg/outputs.h"
#include "commands/tool_server/bridge.h"
#include "commands/tool_server/tools/tools.h"

namespace orvanta::tool_server {
namespace {

constexpr BridgeJobKind kPlotting{.name = "pyodide_plot",
                                  .id_prefix = "plot_",
                                  .when_cancelled = "内置绘图通道被取消",
                                  .when_late = "内置绘图在 95 秒内未返回结果。请检查桌面端窗口是否处于活动状态。"};
constexpr uint32_t kTiffDpi = 600;

/// Only keys the agent left out are filled in; a key it sent as null stays null.
Json with_saved_theme(const Path& workspace, const Json& arguments) {
  if (!arguments.is_object()) return arguments;
  const auto theme = if_possible([&] { return figures::load_figure_theme(workspace); }).value_or(std::nullopt);
  if (!theme) return arguments;
  Json enriched = arguments;
  if (!enriched.contains("palette")) enriched.set("palette", theme->palette);
  if (!enriched.contains("column_width_mm")) {
    enriched.set("column_width_mm", std::isfinite(theme->column_width_mm) ? Json(theme->column_width_mm) : Json());
  }
  enriched.set("_theme", if_possible([&] { return figures::serialize_figure_theme(*theme); }).value_or(Json::object()));
  return enriched;
}

std::optional<std::string> saved_svg(const Json& payload) {
  for (const Json& figure : payload["saved_figures"].items()) {
    if (figure.is_string() && figure.text().size() > 3 && figure.text().ends_with(".svg")) return figure.text();
  }
  return std::nullopt;
}

std::string tiff_path_for(std::string svg) {
  while (svg.ends_with(".svg")) svg.resize(svg.size() - 4);
  return svg + ".tiff";
}

/// The TIFF's path, or nothing: a TIFF that cannot be made leaves the page's answer as it is.
std::optional<std::string> export_tiff(const Path& root, const Json& payload) {
  const auto svg = saved_svg(payload);
  if (!svg) return std::nullopt;
  return if_possible([&] {
    const std::string text = read_bytes(fs::resolve_path_within_root(*svg, root));
    if (!is_valid_utf8(text)) fail("SVG 不是 UTF-8 文本");
    const auto output = svg::render_svg_outputs(text, {.dpi = kTiffDpi, .export_tiff = true, .transparent = false});
    if (!output.tiff || output.tiff->empty()) fail("未生成 TIFF");
    const std::string tiff = tiff_path_for(*svg);
    const Path target = fs::resolve_path_within_root(tiff, root);
    fs::reject_paper_versions_path(target);
    fs::write_file_atomic(target, *output.tiff);
    return tiff;
  });
}

}  // namespace

std::string run_data_plot(const ToolCall& call) {
  const bool wants_tiff = call.args["export_tiff"].as_bool() == true;
  const auto root = if_possible([&] { return fs::resolve_path_within_root(".", call.workspace); });
  const Json& arguments = call.args.values();
  Json payload = call_frontend_bridge(call, kPlotting, root ? with_saved_theme(*root, arguments) : arguments);

  if (wants_tiff && payload.is_object() && payload["saved_figures"].is_array()) {
    const auto again = if_possible([&] { return fs::resolve_path_within_root(".", call.workspace); });
    if (const auto tiff = again ? export_tiff(*again, payload) : std::nullopt) {
      payload.slot("saved_figures").push_back(*tiff);
      payload.set("tiff_path", *tiff);
    }
  }
  return payload.dump_pretty();
}

}  // namespace orvanta::tool_server
