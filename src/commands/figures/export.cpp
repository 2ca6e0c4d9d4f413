/*
 * Renders an SVG once and stores it under figures/ as source, PDF, PNG and, on request, TIFF. A
 * conversion settles the resolution, then takes the SVG from markup or a workspace file, reduces a
 * name to safe characters and hands all three to the shared export. That export builds its report
 * from the same render that gave the bytes, so paths, sizes and hint describe one drawing. No
 * state is kept between calls; the workspace folder is the only thing changed.
 */
#include "commands/figures/export.h"

#include <cmath>

#include "base/clock.h"
#include "base/files.h"
#include "base/text.h"
#include "commands/figures/arguments.h"
#include "commands/figures/theme.h"
#include "commands/fs/atomic_write.h"
#include "commands/fs/path_guard.h"

namespace orvanta::figures {
namespace {

// Compared in lower case and without the dot, so new entries must be written the same way.
constexpr std::string_view kStrippedExtensions[] = {"svg",  "pdf", "png",  "jpg", "jpeg",
                                                    "webp", "tif", "tiff", "tex", "mmd"};
constexpr size_t kMaxNameChars = 56;

/// The drawings of one figure replace the earlier ones together or not at all.
void write_figure_files(const Path& workspace, const std::vector<std::pair<std::string, std::string_view>>& files) {
  // Both lists follow the order of the input. The targets hold views, not copies, so the caller's
  // buffers must live until the write returns.
  std::vector<std::pair<Path, std::string_view>> targets;
  std::vector<std::string> names;
  for (const auto& [relative, bytes] : files) {
    targets.emplace_back(workspace / relative, bytes);
    names.push_back(relative);
  }
  // The message names the whole group because the files are written as one unit.
  attempt(fmt::format("写入 {} 失败: ", join(names, ", ")), [&] { fs::write_files_atomic(targets); });
}

// Only an explicit false in the report asks for a repair. A missing or non-boolean "passed" falls
// through to the ordinary hint, which still asks for a look at the PNG.
std::string choose_hint(const Json& report, const std::string& pdf, const std::string& png) {
  const Json* passed = report.find("passed");
  if (passed && passed->as_bool() == false) {
    return fmt::format("L1 SVG 体检发现潜在排版问题，请先查看 layout_diagnostics 并用 read 实看 {}，修正后重渲染。",
                       png);
  }
  return fmt::format(
      "已离线导出真矢量 PDF ({}) 与高清 PNG ({})。请用 read（或 visual-critic）实看 {} 核查对齐、箭头与可读性。", pdf,
      png, png);
}

// Rounds to a whole number within the unsigned 32-bit range: 640.5 gives 641, and -3 gives 0.
int64_t whole_units(double value) { return static_cast<int64_t>(std::clamp(std::round(value), 0.0, 4294967295.0)); }

uint32_t requested_dpi(const Path& workspace, const Json& arguments) {
  const auto theme = load_figure_theme(workspace);
  // The theme's value is capped at 600 but has no lower bound here; without a theme the figure
  // gets 300.
  uint32_t dpi = theme ? std::min<uint32_t>(theme->dpi, 600) : 300;
  // A dpi given in the call wins over the theme, held between 72 and 600: 50 becomes 72, 1200
  // becomes 600. A value that is not an unsigned integer is ignored and the theme's stands.
  if (const Json* asked = arguments.find("dpi"); asked && asked->as_uint()) {
    dpi = static_cast<uint32_t>(std::clamp<uint64_t>(*asked->as_uint(), 72, 600));
  }
  return dpi;
}

/// The SVG text and the name it is known by, from the markup or else the file.
std::pair<std::string, std::string> svg_source(const Path& workspace, const Json& arguments) {
  // Inline markup wins when both arguments are given, and the path is then never looked at.
  if (const auto markup = text_argument(arguments, "svg_markup")) return {*markup, "diagram"};
  const auto relative = text_argument(arguments, "svg_path");
  if (!relative) fail("请提供 svg_path（工作区相对路径）或 svg_markup（内联 SVG 代码）");
  const Path file = resolve_workspace_relative(workspace, *relative);
  if (!is_file(file)) fail("SVG 文件不存在: {}", *relative);
  std::string svg = attempt("读取 SVG 失败: ", [&] {
    std::string bytes = read_bytes(file);
    if (!is_valid_utf8(bytes)) fail("stream did not contain valid UTF-8");
    return bytes;
  });
  // The stem becomes the default output name, which is later decoded character by character, so
  // one that is not UTF-8 gives way to the plain label.
  const std::string stem = file.stem().native();
  return {std::move(svg), is_valid_utf8(stem) ? stem : "diagram"};
}

}  // namespace

Json export_svg_figure(const Path& workspace, const FigureExport& figure) {
  const svg::SvgRenderOutput output = svg::render_svg_outputs(figure.svg, figure.request);
  attempt("创建 figures/ 目录失败: ", [&] { create_dirs(workspace / "figures"); });
  // The name goes into the paths as it is, so it must have been sanitised before this call.
  const std::string base = "figures/" + figure.output_name;
  const std::string svg_path = base + ".svg", pdf_path = base + ".pdf", png_path = base + ".png";
  // These entries are views into the figure and the render output; both must stay alive until the
  // files are written.
  std::vector<std::pair<std::string, std::string_view>> files{
      {svg_path, figure.svg}, {pdf_path, output.pdf}, {png_path, output.png}};
  Json saved = Json::array({pdf_path, png_path, svg_path});
  // Stays null when no TIFF was asked for, so the result has the same keys either way.
  Json tiff_path;
  if (output.tiff) {
    tiff_path = base + ".tiff";
    files.emplace_back(tiff_path.text(), *output.tiff);
    saved.push_back(tiff_path);
  }
  write_figure_files(workspace, files);
  return Json::object(
      {{"dpi", figure.request.dpi},
       {"hint", choose_hint(output.layout_report, pdf_path, png_path)},
       {"latex_include_path", "../" + pdf_path},
       {"layout_diagnostics", output.layout_report},
       {"pdf_path", pdf_path},
       {"png_path", png_path},
       {"raster_size_px", Json::array({output.raster_width, output.raster_height})},
       {"saved_figures", std::move(saved)},
       {"status", "ok"},
       {"svg_path", svg_path},
       {"svg_viewbox_px", Json::array({whole_units(output.svg_size.width), whole_units(output.svg_size.height)})},
       {"tiff_path", std::move(tiff_path)}});
}

Json convert_svg(const std::string& workspace_dir, const Json& arguments) {
  // Given as both path and root, the workspace is resolved by the same guard that later checks the
  // paths inside it.
  const Path workspace = fs::resolve_path_within_root(workspace_dir, workspace_dir);
  const svg::FigureRequest request{.dpi = requested_dpi(workspace, arguments),
                                   .export_tiff = flag_argument(arguments, "export_tiff"),
                                   .transparent = flag_argument(arguments, "transparent")};
  auto [svg, label] = svg_source(workspace, arguments);
  // The caller's name comes first, then the file stem or "diagram". The fallback serves when
  // sanitising leaves nothing.
  const std::string name = sanitize_output_name(text_argument(arguments, "output_name").value_or(label), "fig_svg");
  Json result = export_svg_figure(workspace, {std::move(svg), name, request});
  result.set("engine", svg::kEngine);
  return result;
}

// "My plot.v2.SVG" loses its known extension, then the space and the remaining dot become
// underscores: "My_plot_v2". In "fig.v2" the ending is not a listed extension, so it is kept and
// gives "fig_v2".
std::string sanitize_output_name(std::string_view name, std::string_view fallback) {
  name = trim(name);
  if (const size_t dot = name.rfind('.');
      dot != name.npos && is_one_of(ascii_lower(name.substr(dot + 1)), kStrippedExtensions)) {
    name = name.substr(0, dot);
  }
  std::string safe;
  for (size_t position = 0; position < name.size();) {
    // Decoding whole characters turns a multi-byte letter into one underscore instead of one for
    // each byte.
    const char32_t c = next_char(name, position);
    safe += is_ascii_alpha(c) || (c >= '0' && c <= '9') || c == '-' ? static_cast<char>(c) : '_';
  }
  const std::string_view kept = trim(safe, "_");
  // By now the text is pure ASCII, so a cut by characters cannot split one.
  if (!kept.empty()) return std::string(first_chars(kept, kMaxNameChars));
  return fmt::format("{}_{}", fallback, now_unix_millis() % 100000);
}

// Backslashes are turned first so that a leading one is caught as an absolute path. "C:\a.svg"
// fails on the colon in second place, and ".." is refused anywhere, even inside a file name such
// as "a..b.svg". What passes must still satisfy the path guard against the workspace root.
Path resolve_workspace_relative(const Path& workspace, std::string_view relative) {
  const std::string normalized = replace_all(trim(relative), "\\", "/");
  if (normalized.empty() || normalized.starts_with('/') || contains(normalized, "..") || contains(normalized, '\0') ||
      (normalized.size() > 1 && normalized[1] == ':')) {
    fail("非法工作区相对路径: {}", relative);
  }
  return fs::resolve_path_within_root(workspace / normalized, workspace);
}

}  // namespace orvanta::figures
