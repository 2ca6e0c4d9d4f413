/*
 * Serves the figure tools. Most of them pass the call straight to the figures module;
 * render_diagram does more, settling name, theme and resolution, getting an SVG from
 * diagram_source and exporting it. With the svg engine the agent's code is that SVG. For the other
 * two engines the source is first saved under scripts/ and the page then draws it, so the script
 * is already in the workspace if the drawing fails.
 */
#include "base/files.h"
#include "base/text.h"
#include "commands/figures/composer.h"
#include "commands/figures/export.h"
#include "commands/figures/icons.h"
#include "commands/figures/theme.h"
#include "commands/figures/tikz.h"
#include "commands/fs/atomic_write.h"
#include "commands/fs/path_guard.h"
#include "commands/tool_server/bridge.h"
#include "commands/tool_server/tools/tools.h"

namespace orvanta::tool_server {
namespace {

constexpr std::string_view kEngines[] = {"mermaid", "echarts", "svg"};
constexpr BridgeJobKind kDiagramRendering{.name = "diagram_render_svg",
                                          .id_prefix = "diag_",
                                          .when_cancelled = "图表渲染桥接通道被取消",
                                          .when_late = "图表 SVG 渲染超时，请确认桌面端窗口处于活动状态。"};

struct DiagramSource {
  std::string svg;
  std::optional<std::string> saved_script;
};

// Returns the path relative to the root, which is the form that the result reports as
// saved_script.
std::string saved_source(const Path& root, const std::string& script, std::string_view content) {
  attempt(fmt::format("保存 {} 失败: ", script), [&] { fs::write_file_atomic(root / script, content); });
  return script;
}

/// Mermaid and ECharts are drawn by the page, which alone carries their libraries.
std::string page_drawn_svg(const ToolCall& call, const Path& root, const figures::FigureTheme& theme) {
  Json args = call.args.values();
  // Arguments that are no object go to the page unchanged, without a theme; a theme that cannot be
  // serialized is sent as an empty object.
  if (args.is_object()) {
    args.set("theme", if_possible([&] { return figures::serialize_figure_theme(theme); }).value_or(Json::object()));
  }
  const ToolCall at_root{call.app, call.args, root};
  const Json payload = call_frontend_bridge(at_root, kDiagramRendering, args);
  const auto markup = payload.is_object() ? payload["svg_markup"].as_string() : std::nullopt;
  // An answer that is no object, has no markup or lacks an svg tag ends the call here, before
  // anything is exported.
  if (!markup || !contains(trim(*markup), "<svg")) fail("前端图表渲染未返回有效 SVG");
  return trimmed(*markup);
}

DiagramSource diagram_source(const ToolCall& call, const Path& root, const std::string& engine, const std::string& name,
                             const figures::FigureTheme& theme) {
  const auto code = call.args.text("code");
  // This engine needs neither the page nor a script file, so its result has no saved_script.
  if (engine == "svg") {
    if (!code) fail("engine='svg' 需要提供 code (<svg>...</svg>)");
    return {*code, std::nullopt};
  }
  attempt("创建 scripts/ 目录失败: ", [&] { create_dirs(root / "scripts"); });
  std::string script;
  if (engine == "echarts") {
    // Checked before saving, so a call without an option object writes no script. With the name
    // fig_a the file is scripts/fig_a.echarts.json, or scripts/fig_a.mmd for Mermaid.
    if (!call.args["option"].is_object()) fail("engine='echarts' 需要提供 option JSON 对象");
    script = saved_source(root, "scripts/" + name + ".echarts.json", call.args["option"].dump_pretty());
  } else {
    if (!code) fail("engine='mermaid' 需要提供 code");
    script = saved_source(root, "scripts/" + name + ".mmd", *code);
  }
  return {page_drawn_svg(call, root, theme), script};
}

}  // namespace

std::string convert_svg(const ToolCall& call) {
  return figures::convert_svg(call.workspace.native(), call.args.values()).dump_pretty();
}

std::string render_diagram(const ToolCall& call) {
  const Path root = fs::resolve_path_within_root(call.workspace, call.workspace);
  const std::string engine = ascii_lower(trim(call.args["engine"].as_string().value_or("")));
  const std::string name =
      figures::sanitize_output_name(call.args["output_name"].as_string().value_or("fig_diagram"), "fig_diagram");
  const figures::FigureTheme theme = figures::load_figure_theme(root).value_or(figures::figure_theme_preset("nature"));
  // A requested 50 becomes 100 and 1200 becomes 600, clamped in 64 bits so that a huge number
  // cannot wrap when narrowed. Without a request the theme's value counts, but at most 300: a
  // theme of 600 gives 300.
  const auto asked_dpi = call.args["dpi"].as_uint();
  const svg::FigureRequest request{
      .dpi = static_cast<uint32_t>(asked_dpi ? std::clamp<uint64_t>(*asked_dpi, 100, 600) : std::min(theme.dpi, 300u)),
      .export_tiff = call.args["export_tiff"] == Json(true)};
  // Has to come before diagram_source, which treats whatever is neither svg nor echarts as
  // Mermaid.
  if (!is_one_of(engine, kEngines)) {
    fail("不支持的 engine: {}（可选 'mermaid' | 'echarts' | 'svg'）", engine);
  }
  DiagramSource source = diagram_source(call, root, engine, name, theme);
  // Only the SVG text is moved out of source; saved_script is still needed below.
  Json result = figures::export_svg_figure(root, {std::move(source.svg), name, request});
  result.set("engine", engine);
  if (source.saved_script) result.set("saved_script", *source.saved_script);
  return result.dump_pretty();
}

std::string compile_tikz(const ToolCall& call) {
  return figures::compile_tikz(call.workspace.native(), call.args.values(), call.stop()).dump_pretty();
}

std::string compose_labeled_figure(const ToolCall& call) {
  return figures::compose_labeled_figure(call.workspace.native(), call.args.values()).dump_pretty();
}

std::string figure_theme(const ToolCall& call) {
  return figures::run_figure_theme_action(call.workspace.native(), call.args.values()).dump_pretty();
}

std::string search_sci_icons(const ToolCall& call) {
  return figures::search_sci_icons(call.workspace.native(), call.args.values(), call.stop()).dump_pretty();
}

}  // namespace orvanta::tool_server
