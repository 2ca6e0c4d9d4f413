/*
 * Checks how a workspace's figure theme is read, changed and stored, and how SVG is converted into
 * files that a paper can include. Theme calls go straight to app commands and name their
 * workspace, while conversions go through the tool client and use the active workspace set by the
 * fixture. Both meet in .nerith/figure_theme.json: a conversion that gives no dpi is checked after
 * a theme change. Tests look at the answers and at the files on disk, and one also runs pdflatex
 * on the result.
 */
#include <gmock/gmock.h>

#include "base/files.h"
#include "commands/workspace/active.h"
#include "platform/process.h"
#include "support/papers.h"
#include "support/test_app.h"
#include "support/tool_client.h"

namespace orvanta::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

class Figures : public testing::Test {
 protected:
  Figures() { workspace::set_active_workspace(app.app().state<workspace::ActiveWorkspaceState>(), root); }

  // Sends the folder explicitly, because the command compares it with the active workspace and
  // refuses another one. The answer holds the whole resulting theme, not just the changed fields.
  Json theme_set(Json input) {
    return app.call("nerith_figure_theme_set", {{"workspaceDir", root.native()}, {"input", input}});
  }
  Json theme() { return app.call("nerith_figure_theme_get", {{"workspaceDir", root.native()}}); }
  Json convert(Args args) { return tools.call("nerith_convert_svg", std::move(args)); }

  // `root` and `tools` are initialised from `app`, so it has to be declared first.
  TestApp app;
  Path root = app.open_project("paper");
  ToolClient tools{app};
};

TEST_F(Figures, AThemeStartsAsNatureAndIsNotWrittenByReading) {
  const Json got = theme();
  EXPECT_EQ(got["configured"], false);
  EXPECT_EQ(got["theme"]["venue_preset"], "nature");
  EXPECT_EQ(got["theme"]["accent_colors"][0], "#E64B35");
  EXPECT_EQ(got["available_presets"].items().size(), 7u);
  // Reading answers with defaults and must not create the folder. Otherwise a mere look would turn
  // an unconfigured project into a configured one.
  EXPECT_FALSE(path_exists(root / ".nerith"));
}

TEST_F(Figures, APresetRestartsTheThemeAndOverridesKeepToTheirBounds) {
  // The order matters, since each case changes the theme left by the one before. A dpi of 300.5 is
  // not a whole number and leaves the 150 of the previous case, and a colour list without a valid
  // colour leaves the palette "science". Numbers out of range move to the nearest bound, and an
  // eleventh colour is cut off.
  const std::tuple<Json, std::string, Json> cases[] = {
      {R"({"venue_preset": "  ICLR "})"_json, "venue_preset", "iclr"},
      {R"({"venue_preset": "IEEE"})"_json, "column_width_mm", 88.9},
      {R"({"venue_preset": "unknown"})"_json, "venue_preset", "nature"},
      {R"({"dpi": 1200})"_json, "dpi", 600},
      {R"({"dpi": 72})"_json, "dpi", 150},
      {R"({"dpi": 300.5})"_json, "dpi", 150},
      {R"({"column_width_mm": 10, "height_ratio": 2})"_json, "column_width_mm", 45.0},
      {R"({"palette": "Viridis"})"_json, "accent_colors",
       R"(["#440154", "#414487", "#2A788E", "#22A884", "#7AD151", "#FDE725"])"_json},
      {R"({"palette": "science", "accent_colors": ["#abc", " #112233 ", "red", 3]})"_json, "accent_colors",
       R"(["#abc", "#112233"])"_json},
      {R"({"accent_colors": ["red"]})"_json, "palette", "science"},
      {R"({"accent_colors": ["#000", "#111", "#222", "#333", "#444", "#555", "#666", "#777", "#888", "#999", "#aaa"]})"_json,
       "accent_colors", R"(["#000", "#111", "#222", "#333", "#444", "#555", "#666", "#777", "#888", "#999"])"_json},
  };
  for (const auto& [input, key, expected] : cases) EXPECT_EQ(theme_set(input)["theme"][key], expected) << input;
  EXPECT_EQ(theme()["configured"], true);
  // Text is bounded too: 200 characters are cut to 160 and not refused.
  EXPECT_EQ(theme_set(Json::object({{"font_family", std::string(200, 'x')}}))["theme"]["font_family"].text().size(),
            160u);
}

TEST_F(Figures, TheFileKeepsItsFieldOrderAndABrokenOneCountsAsAbsent) {
  theme_set(R"({"venue_preset": "nature"})"_json);
  const std::string file = read_bytes(root / ".nerith/figure_theme.json");
  // The file keeps the order venue_preset, palette, column_width_mm and not an alphabetical one,
  // in which column_width_mm would come first.
  EXPECT_THAT(
      file,
      StartsWith("{\n  \"venue_preset\": \"nature\",\n  \"palette\": \"nature\",\n  \"column_width_mm\": 183.0,"));
  EXPECT_FALSE(file.ends_with("\n"));
  // A file may hold just some of the fields. The missing ones take the nature defaults, and the
  // colours are not recomputed from the palette that the file names.
  put_file(root / ".nerith/figure_theme.json", R"({"palette": "viridis"})");
  EXPECT_EQ(theme()["theme"]["palette"], "viridis");
  EXPECT_EQ(theme()["theme"]["accent_colors"][0], "#E64B35");
  // A field of the wrong type, text that is not JSON and a repeated key each make the whole file
  // count as absent. Nothing is taken over from its readable parts.
  for (const char* broken : {R"({"dpi": "600"})", "not json", R"({"dpi": 600, "dpi": 300})"}) {
    put_file(root / ".nerith/figure_theme.json", broken);
    EXPECT_EQ(theme()["configured"], false) << broken;
  }
  EXPECT_EQ(
      app.error("nerith_figure_theme_set", {{"workspaceDir", root.native()}, {"input", R"({"palette": "Neon"})"_json}}),
      "不支持的 palette: Neon，可选: nature, okabe_ito, science, cell, ieee, tol_muted, viridis, nerith");
  EXPECT_EQ(tools.error("nerith_figure_theme", {{"action", "Remove"}}),
            "不支持的 action: remove（请用 'get' 或 'set'）");
  EXPECT_EQ(tools.call("nerith_figure_theme", {{"action", "GET"}})["path"], ".nerith/figure_theme.json");
  // The home folder exists but is not the active workspace. The refusal comes before any writing,
  // as the missing .nerith folder shows.
  EXPECT_EQ(app.error("nerith_figure_theme_set", {{"workspaceDir", app.home().native()}, {"input", Json::object()}}),
            "当前未激活论文项目工作区，请先选择或创建研究项目");
  EXPECT_FALSE(path_exists(app.home() / ".nerith"));
}

TEST_F(Figures, AnSvgBecomesAFigureThatTexCanInclude) {
  const Json result = convert({{"svg_markup",
                                "\n\n<svg xmlns='http://www.w3.org/2000/svg' width='400' height='300'>"
                                "<text x='20' y='40' font-size='24'>Encoder</text></svg>\n"},
                               {"export_tiff", true}});
  EXPECT_EQ(result["saved_figures"],
            R"(["figures/diagram.pdf", "figures/diagram.png", "figures/diagram.svg", "figures/diagram.tiff"])"_json);
  // Both sides grow by 300 / 96 = 3.125, from 96 CSS pixels to 300 dots an inch: 400 becomes 1250,
  // and 300 becomes 937.5, rounded up to 938.
  EXPECT_EQ(result["raster_size_px"], R"([1250, 938])"_json);
  EXPECT_EQ(result["engine"], "librsvg+cairo");
  // The path is written as seen from the manuscript folder, where main.tex lies and where pdflatex
  // is started below.
  EXPECT_EQ(result["latex_include_path"], "../figures/diagram.pdf");
  EXPECT_THAT(read_bytes(root / "figures/diagram.svg"), StartsWith("<svg"));

  put_file(root / "manuscript/main.tex",
           "\\documentclass{article}\\usepackage{graphicx}\\begin{document}"
           "\\includegraphics[width=5cm]{../figures/diagram.pdf}\\end{document}");
  const auto compile = run_process(
      {.program = "pdflatex", .args = {"-interaction=nonstopmode", "main.tex"}, .cwd = root / "manuscript"});
  EXPECT_TRUE(compile.status.success()) << compile.out;
}

TEST_F(Figures, ConversionNamesAndPathsAreChecked) {
  put_file(root / "figures/plot.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>");
  EXPECT_EQ(convert({{"svg_path", "figures\\plot.svg"}})["svg_path"], "figures/plot.svg");
  // The extension is dropped, and the blank and both brackets become underscores. That gives
  // Fig_1__final_, and the underscore at the end is then cut off.
  EXPECT_EQ(convert({{"svg_path", "figures/plot.svg"}, {"output_name", "Fig 1 (final).PNG"}})["png_path"],
            "figures/Fig_1__final.png");
  // Just the last extension is removed from a.tar.svg. The lower bound for dpi is 72 here, while
  // the drawing tools stop at 100.
  EXPECT_EQ(convert({{"svg_path", "figures/plot.svg"}, {"output_name", "a.tar.svg"}, {"dpi", 50}})["dpi"], 72);
  // No character of this name can be kept, so a name with a number is made up and the call does
  // not fail.
  EXPECT_THAT(convert({{"svg_path", "figures/plot.svg"}, {"output_name", "图表"}})["svg_path"].text(),
              testing::MatchesRegex("figures/fig_svg_[0-9]{1,5}\\.svg"));
  // Besides parent folders and absolute paths, a drive letter is refused, and so is any "..", even
  // inside a plain name such as a..b.svg.
  for (const char* path : {"../x.svg", "/x.svg", "C:/x.svg", "a..b.svg"}) {
    EXPECT_EQ(tools.error("nerith_convert_svg", {{"svg_path", path}}), fmt::format("非法工作区相对路径: {}", path));
  }
  // The path is trimmed, and "figures" does exist, but as a folder, which does not count as an SVG
  // file.
  EXPECT_EQ(tools.error("nerith_convert_svg", {{"svg_path", " figures "}}), "SVG 文件不存在: figures");
  EXPECT_EQ(tools.error("nerith_convert_svg"), "请提供 svg_path（工作区相对路径）或 svg_markup（内联 SVG 代码）");
  theme_set(R"({"venue_preset": "neurips"})"_json);
  EXPECT_EQ(convert({{"svg_path", "figures/plot.svg"}})["dpi"], 300);
}

TEST_F(Figures, ALayoutProblemAsksTheAgentToLookAgain) {
  // Both texts stand at the same point and overlap. The conversion still succeeds, and the problem
  // is reported in the answer.
  const Json result = convert({{"svg_markup",
                                "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100'>"
                                "<text x='10' y='50'>Input</text><text x='10' y='50'>Output</text></svg>"}});
  EXPECT_EQ(result["layout_diagnostics"]["passed"], false);
  EXPECT_THAT(result["hint"].text(), StartsWith("L1 SVG 体检发现潜在排版问题"));
  // TIFF was not asked for, and its path is then present as null.
  EXPECT_EQ(result["tiff_path"], Json());
}

}  // namespace
}  // namespace orvanta::test
