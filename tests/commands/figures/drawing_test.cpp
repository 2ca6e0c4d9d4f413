// The drawn figures: TikZ compiled on its own, labelled schematics, icons, and diagrams that the page draws.
#include <gmock/gmock.h>

#include <future>
#include <set>

#include "base/files.h"
#include "commands/figures/composer.h"
#include "commands/figures/icons.h"
#include "commands/figures/tikz.h"
#include "commands/svg/document.h"
#include "commands/workspace/active.h"
#include "platform/process.h"
#include "support/profile.h"
#include "support/stand_in_internet.h"
#include "support/test_app.h"
#include "support/tool_client.h"

namespace orvanta::test {
namespace {

using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

/// The online icon collection's listing and files, with entries that the licence and name rules must drop.
void serve_icon_collection(StandInInternet& internet) {
  // The handler checks the request as well as answering it, so a search that asks for another path
  // or sends another User-Agent fails the test that started it.
  internet.serve("api.github.com", [](const auto& request, auto& response) {
    EXPECT_EQ(request.path, "/repos/duerrsimon/bioicons/git/trees/main");
    EXPECT_EQ(request.get_header_value("User-Agent"), "Orvanta-Zelmar-Workstation/0.1");
    // Later tests expect Cell_1 and cell-plate at neighbouring places in the results, so a kept
    // cc-by, png or .Svg entry that ranked ahead of them would shift those indexes. The last entry
    // has a number for a path, which the reader of the listing has to survive.
    response.set_content(R"({"tree": [
      {"path": "static/icons/cc-by/Cell_Biology/someone/Cell_2.svg"},
      {"path": "static/icons/cc0/Cell_Biology/someone/Cell_3.png"},
      {"path": "static/icons/cc0/Cell_Biology/someone/Cell_4.Svg"},
      {"path": "static/icons/cc0/Cell_Biology/someone/Cell_1.svg"},
      {"path": "static/icons/mit/Lab/other/cell-plate.svg"}, {"path": 3}]})",
                         "application/json");
  });
  // Cell_1.svg is the one path answered with a drawing. A download of cell-plate.svg gets plain
  // text instead, although the listing offers it.
  internet.serve("raw.githubusercontent.com", [](const auto& request, auto& response) {
    if (request.path.ends_with("Cell_1.svg")) {
      response.set_content("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 10'><circle r='4'/></svg>",
                           "image/svg+xml");
    } else {
      response.set_content("not a drawing", "text/plain");
    }
  });
}

// Gives each test its own app with an open project at `root`. The tools are called through
// `tools`, and their effect is then read back from the files under `root` or by running real
// programs on them.
class Drawing : public testing::Test {
 protected:
  // The body runs after the members are built, so the app and its project exist by the time `root`
  // is made the active workspace that the tool calls work in.
  Drawing() { workspace::set_active_workspace(app.app().state<workspace::ActiveWorkspaceState>(), root); }

  // Runs a real program with `root` as its folder, so relative names such as figures/x.pdf resolve
  // there, and returns its standard output. A failing exit marks the test as failed and shows the
  // error output, but the test goes on with whatever was printed.
  std::string run(std::string program, std::vector<std::string> args) {
    const auto result = run_process({.program = std::move(program), .args = std::move(args), .cwd = root});
    EXPECT_TRUE(result.success()) << result.err;
    return result.out;
  }
  // Walks the whole project and returns names relative to `root` with forward slashes. Folders are
  // listed too, not just files.
  std::vector<std::string> workspace_files() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      names.push_back(std::filesystem::relative(entry.path(), root).generic_string());
    }
    return names;
  }

  // `app` must stay the first member: `root` and `tools` are initialised from it, and members are
  // built in the order they are declared.
  TestApp app;
  Path root = app.open_project("paper");
  ToolClient tools{app};
};

TEST(TikzDocument, WrapsCodeInAStandaloneDocumentOfCheckedNames) {
  using figures::standalone_tikz_document;
  // With nothing but code given, the defaults show: a 4.0pt border, the stock packages and
  // libraries, and a tikzpicture around the code, whose outer blanks are trimmed.
  const std::string plain = standalone_tikz_document({.code = "  \\draw (0,0) -- (1,1);\n"});
  EXPECT_EQ(plain,
            "\\documentclass[border=4.0pt]{standalone}\n\\usepackage{amsmath,amssymb}\n\\usepackage{xcolor}\n"
            "\\usepackage{tikz}\n\\usetikzlibrary{arrows.meta,positioning,shapes.geometric,shapes.multipart,calc,fit,"
            "backgrounds}\n\\begin{document}\n\\begin{tikzpicture}\n\\draw (0,0) -- (1,1);\n\\end{tikzpicture}\n"
            "\\end{document}\n");
  // Each package entry tries one rule: blanks are trimmed, a repeat in other letter case is
  // dropped, tikz and pgfplots are already loaded, and an entry with options and braces is not a
  // plain name. "bad lib" fails the same kind of name check for libraries.
  const std::string chosen =
      standalone_tikz_document({.code = "\\begin{quantikz}\\end{quantikz}",
                                .packages = {" siunitx ", "SIUNITX", "tikz", "[utf8]{inputenc}", "pgfplots"},
                                .libraries = std::vector<std::string>{"decorations.pathmorphing", "bad lib"},
                                .pgfplots = true,
                                .border_pt = 36,
                                .preamble_extra = "  \\definecolor{c}{HTML}{E64B35}  "});
  EXPECT_THAT(chosen, HasSubstr("border=36.0pt"));
  // One unbroken run of text is matched, so a dropped package or library that slipped through
  // between these lines would break it. The code brings its own environment, and therefore no
  // tikzpicture is put around it.
  EXPECT_THAT(chosen, HasSubstr("\\usepackage{pgfplots}\n\\pgfplotsset{compat=1.18}\n\\usepackage{siunitx}\n"
                                "\\usetikzlibrary{decorations.pathmorphing}\n\\definecolor{c}{HTML}{E64B35}\n"
                                "\\begin{document}\n\\begin{quantikz}"));
  // When the sole library is refused, the whole line goes. The default libraries do not come back,
  // and no empty pair of braces is left.
  EXPECT_THAT(standalone_tikz_document({.code = "x", .libraries = std::vector<std::string>{"bad lib"}}),
              Not(HasSubstr("usetikzlibrary")));
  // Code that has its own \documentclass is taken as a complete document: it is trimmed and
  // otherwise left alone, so the requested package bm is not added.
  EXPECT_EQ(standalone_tikz_document({.code = " \\documentclass{article} ", .packages = {"bm"}}),
            "\\documentclass{article}");
  // Without an explicit choice the code decides, and \addplot is enough. An explicit false wins
  // even over an axis environment.
  EXPECT_TRUE(figures::tikz_needs_pgfplots(std::nullopt, "\\addplot {x};"));
  EXPECT_FALSE(figures::tikz_needs_pgfplots(false, "\\begin{axis}"));
  EXPECT_TRUE(figures::has_cjk_ideograph("编码器"));
  // Full-width Latin letters come from an East Asian block but are not ideographs, so they must
  // not count.
  EXPECT_FALSE(figures::has_cjk_ideograph("ａｂｃ"));
}

TEST_F(Drawing, GoodTikzUnderXelatexGivesACroppedPdfAndPreviewAndNoCompileFiles) {
  // Several arguments are there to be corrected. The name loses its .tex and its blank becomes an
  // underscore, the string "5" is not taken as a border, and 50 dpi is raised to 100. The leading
  // hyphen survives, so the result is a file name that a program could mistake for an option.
  const Json done =
      tools.call("nerith_compile_tikz", {{"tikz_code", "\\node[draw] {编码器 Encoder}; \\draw[->] (1,0) -- (2,0);"},
                                         {"output_name", "-fig enc.tex"},
                                         {"compiler", "tectonic"},
                                         {"border_pt", "5"},
                                         {"dpi", 50},
                                         {"export_tiff", true}});
  EXPECT_EQ(done["success"], true) << done;
  // The call asked for tectonic, yet the answer has to name the engine that really ran.
  EXPECT_EQ(done["compiler_used"], "xelatex");
  EXPECT_EQ(done["dpi"], 100);
  EXPECT_EQ(done["saved_figures"], R"(["figures/-fig_enc.pdf", "figures/-fig_enc.png", "figures/-fig_enc.tiff"])"_json);
  // The ideographs in the node text bring in xeCJK, without any package being asked for.
  EXPECT_THAT(read_bytes(root / "scripts/-fig_enc.tex"), HasSubstr("\\usepackage{xeCJK}\n"));
  // 4.0pt is the default border, which shows that the string "5" was set aside and not converted.
  EXPECT_THAT(read_bytes(root / "scripts/-fig_enc.tex"), HasSubstr("border=4.0pt"));
  const std::string info = run("pdfinfo", {"figures/-fig_enc.pdf"});
  // Cropped to the drawing: far smaller than any paper size.
  const std::string page = info.substr(info.find("Page size:") + 10);
  // pdfinfo prints the size as "width x height pts", so after the split item 0 is the width, item
  // 1 the "x" and item 2 the height, both in points. The 10 above is the length of "Page size:".
  const auto size = split_whitespace(page);
  EXPECT_LT(std::stod(std::string(size.at(0))), 200);
  EXPECT_LT(std::stod(std::string(size.at(2))), 60);
  // The "-" makes pdftotext write to standard output. Finding the characters there shows that the
  // PDF holds them as text, not just as shapes.
  const std::string text = run("pdftotext", {"figures/-fig_enc.pdf", "-"});
  EXPECT_THAT(text, HasSubstr("编码器"));
  EXPECT_THAT(run("tiffinfo", {"figures/-fig_enc.tiff"}), HasSubstr("LZW"));
  // The whole project is searched, not just figures, since compile leftovers could equally lie
  // beside the script.
  for (const std::string& name : workspace_files()) {
    EXPECT_FALSE(name.ends_with(".aux") || name.ends_with(".log")) << name;
  }
  // Position 0 means that the hint begins with this text. A missing text gives npos, which fails
  // the comparison as well.
  EXPECT_EQ(done["hint"].text().find("TikZ 编译成功，已保存裁剪矢量 PDF (figures/-fig_enc.pdf)"), 0u);
}

TEST_F(Drawing, BrokenTikzAnswersWithTheLinesAndKeepsFiguresUntouched) {
  put_file(root / "src/flow.tex", "\\draw (0,0) -- (1,1);\n\\node at (0,0) {\\undefinedmacro};\n");
  // Blank tikz_code counts as not given, so the file is used. With no output_name, the script
  // takes the name of that file.
  const Json failed = tools.call("nerith_compile_tikz", {{"tikz_code", "  "}, {"tex_path", "src/flow.tex"}});
  EXPECT_EQ(failed["success"], false);
  EXPECT_EQ(failed["saved_script"], "scripts/flow.tex");
  const Json& first = failed["diagnostics"][0][0];
  EXPECT_THAT(first["message"].text(), HasSubstr("Undefined control sequence"));
  EXPECT_EQ(first["line"], 9);
  EXPECT_FALSE(failed["diagnostics"][1].text().empty());
  // The tail is limited in characters while size() counts bytes. A UTF-8 character takes up to
  // four bytes, hence 1400 times 4.
  EXPECT_LE(failed["log_tail"].text().size(), 1400u * 4);
  // A failed compile must not even create the folder, so a caller cannot mistake a leftover for a
  // finished figure.
  EXPECT_FALSE(path_exists(root / "figures"));
}

TEST_F(Drawing, TheShellStaysShutAndBadSourcesAreRefused) {
  const std::string refused = "安全护栏：standalone TikZ 源码不允许包含 \\write18";
  // The command stands in a TeX comment and would not run, but it is refused all the same: the
  // source is judged by its text. The refusal names \write18 and does not quote the source.
  EXPECT_EQ(tools.error("nerith_compile_tikz", {{"tikz_code", "% \\immediate\\write18{touch x}\n\\draw (0,0);"}}),
            refused);
  // The extra preamble goes into the same document, so it has to pass the same check as the code.
  EXPECT_EQ(tools.error("nerith_compile_tikz",
                        {{"tikz_code", "\\draw (0,0);"}, {"preamble_extra", "\\immediate\\write18{touch pwned}"}}),
            refused);
  // The check comes before anything is saved, so neither refused call leaves a script behind.
  EXPECT_FALSE(path_exists(root / "scripts"));
  EXPECT_EQ(tools.error("nerith_compile_tikz", {{"tex_path", "../x.tex"}}), "非法工作区相对路径: ../x.tex");
  EXPECT_EQ(tools.error("nerith_compile_tikz", {{"tex_path", "no.tex"}}), "TikZ 源码文件不存在: no.tex");
  EXPECT_EQ(tools.error("nerith_compile_tikz"), "请提供 tikz_code（内联 TikZ/pgfplots/quantikz 代码）或 tex_path");
}

TEST_F(Drawing, AnEngineThatLeavesNoPdfFailsTheDrawingAndAMissingPdftoppmOnlyTheRaster) {
  TempDir programs("orvanta-programs-");
  const ScopedEnv only_these("PATH", programs.path().native());
  // This engine ends with success but writes no PDF. The exit status alone must not count as a
  // drawing, and its output must still reach log_tail.
  put_script(programs.path() / "xelatex", "echo 'This is a stand-in engine'");
  const Json failed = tools.call("nerith_compile_tikz", {{"tikz_code", "\\draw (0,0);"}});
  EXPECT_EQ(failed["success"], false);
  EXPECT_EQ(failed["compiler_used"], "xelatex");
  EXPECT_THAT(failed["log_tail"].text(), HasSubstr("stand-in engine"));

  // The empty loop leaves the last argument, the .tex file, in `last`. Cutting .tex off and adding
  // .pdf puts the output beside the source, and printf turns the doubled percent sign into the
  // single one of a PDF header.
  put_script(programs.path() / "xelatex", "for last; do :; done; printf '%%PDF-1.4' > \"${last%.tex}.pdf\"");
  const Json drawn = tools.call("nerith_compile_tikz", {{"tikz_code", "\\draw (0,0);"}, {"export_tiff", true}});
  EXPECT_EQ(drawn["success"], true);
  // Both preview formats are missing without pdftoppm, although TIFF was asked for, but the call
  // still succeeds. The hint then names the tool that can make a preview.
  EXPECT_EQ(drawn["png_path"], nullptr);
  EXPECT_EQ(drawn["saved_figures"], R"(["figures/fig_tikz.pdf"])"_json);
  EXPECT_EQ(drawn["hint"],
            "TikZ 编译成功 (figures/fig_tikz.pdf)。本机未检测到 pdftoppm，可调用 "
            "nerith_render_pdf_pages(pdf_path='figures/fig_tikz.pdf') 生成预览 PNG 后目视复查。");
  // A missing engine is a tool error, unlike the broken drawings above, which come back as a
  // normal answer with success set to false.
  std::filesystem::remove(programs.path() / "xelatex");
  EXPECT_THAT(tools.error("nerith_compile_tikz", {{"tikz_code", "\\draw (0,0);"}}), StartsWith("本机未检测到 XeLaTeX"));
}

TEST(BuiltinIcons, AreSmallStandaloneDrawingsOfOneStyle) {
  // ASSERT stops the test here, because the checks in the loop would pass without looking at
  // anything if the set were empty.
  ASSERT_EQ(figures::builtin_icons().size(), 24u);
  for (const figures::BuiltinIcon& icon : figures::builtin_icons()) {
    EXPECT_GE(icon.svg.size(), 250u) << icon.id;
    EXPECT_LE(icon.svg.size(), 600u) << icon.id;
    EXPECT_THAT(std::string(icon.svg), StartsWith("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 64 64\""));
    // The blank or bracket after the name ends the match, so <g> is caught but a longer element
    // name that merely starts with g is not. Without these elements an icon is made of plain
    // shapes, with no groups, text, references or style sheets.
    EXPECT_THAT(std::string(icon.svg), Not(testing::ContainsRegex("<(g|text|image|use|style)[ >]")));
    EXPECT_NO_THROW(svg::Document::parse(icon.svg)) << icon.id;
  }
  EXPECT_EQ(figures::find_builtin_icon("DNA_Helix")->name, "DNA Double Helix");
}

TEST_F(Drawing, IconSearchRanksOurOwnIconsFirstAndLogsEachSavedIconOnce) {
  // No limit is sent, and ten icons come back. The null online_note means that the answer carries
  // no complaint about the online collection.
  const Json all = tools.call("nerith_search_sci_icons", {{"query", "细胞"}});
  EXPECT_EQ(all["count"], 10);
  EXPECT_EQ(all["icons"][0]["id"], "gpu_chip");
  EXPECT_EQ(all["online_note"], nullptr);
  const Json optics = tools.call("nerith_search_sci_icons", {{"query", "optics"}, {"include_online", false}});
  std::vector<std::string> ids;
  for (const Json& icon : optics["icons"].items()) ids.push_back(icon["id"].text());
  EXPECT_THAT(ids, testing::ElementsAre("laser_source", "lens_convex", "beam_splitter", "microscope"));
  EXPECT_EQ(tools.call("nerith_search_sci_icons",
                       {{"query", "cell"}, {"category", "Bio"}, {"include_online", false}})["count"],
            2);
  // The limit is raised to at least 1. At the other end, 100 gives 24, the size of the built-in
  // set that the test above fixes.
  EXPECT_EQ(tools.call("nerith_search_sci_icons", {{"limit", 0}})["count"], 1);
  EXPECT_EQ(tools.call("nerith_search_sci_icons", {{"limit", 100}})["count"], 24);

  // The same arguments are used twice below, so the second round saves icons that are already in
  // the log.
  const Args save{{"query", "biology"}, {"download", true}, {"include_online", false}};
  const Json saved = tools.call("nerith_search_sci_icons", save);
  EXPECT_EQ(
      saved["downloaded_paths"],
      R"(["figures/icons/dna_helix.svg", "figures/icons/cell_membrane.svg", "figures/icons/antibody_y.svg"])"_json);
  tools.call("nerith_search_sci_icons", save);
  const std::string log = read_bytes(root / "figures/icons/ATTRIBUTION.md");
  EXPECT_THAT(log, StartsWith("# Scientific Vector Icons License Log\n\n- `figures/icons/dna_helix.svg` — DNA Double "
                              "Helix | Source: builtin-offline | Author: Velmora Zelmar Builtin | License: CC0-1.0\n"));
  // The title, the blank line after it and three entries make five line ends. A second entry for
  // any icon would make six or more.
  EXPECT_EQ(std::ranges::count(log, '\n'), 5);

  // The bytes FF FE are not valid UTF-8. An existing log has to be extended byte for byte, without
  // being decoded, replaced or given a second title.
  put_file(root / "figures/icons/ATTRIBUTION.md", "\xff\xfe legacy log\n");
  // A download_id is enough to save an icon even when download is false, and its letter case does
  // not matter.
  tools.call("nerith_search_sci_icons", {{"download_id", "GPU_CHIP"}, {"download", false}, {"include_online", false}});
  EXPECT_THAT(read_bytes(root / "figures/icons/ATTRIBUTION.md"),
              StartsWith("\xff\xfe legacy log\n- `figures/icons/gpu_chip.svg`"));
}

TEST_F(Drawing, TheOnlineIndexDegradesToANoteAndIsKeptOnceFetched) {
  StandInInternet internet;
  internet.serve("api.github.com", [](const auto&, auto& response) { response.status = 503; });
  // include_online is sent as the string "false", which does not switch the online search off. The
  // note about status 503 proves that the request was made.
  const Json down = tools.call("nerith_search_sci_icons", {{"query", "cell"}, {"include_online", "false"}});
  EXPECT_EQ(down["online_note"],
            "Bioicons 在线索引暂不可用（已返回离线 CC0 图标）: Bioicons GitHub API 返回状态 503 Service Unavailable");
  EXPECT_EQ(down["icons"][0]["id"], "battery_cell");

  // Replaces the failing handler for the same host, so the next search reaches a working listing.
  serve_icon_collection(internet);
  const Json found = tools.call("nerith_search_sci_icons", {{"query", "cell"}, {"download", true}});
  // Index 3 is the first online entry, since three built-in matches for "cell" rank before it.
  const Json& online = found["icons"][3];
  // Every field is derived from the path static/icons/cc0/Cell_Biology/someone/Cell_1.svg. The
  // folder cc0 becomes CC0-1.0, underscores turn into blanks for the category and the name, and
  // the id is the lower-cased file name behind "bioicons_".
  EXPECT_EQ(online, Json::object({{"author", "someone"},
                                  {"category", "Cell Biology"},
                                  {"id", "bioicons_cell_1"},
                                  {"license", "CC0-1.0"},
                                  {"name", "Cell 1"},
                                  {"source", "bioicons"},
                                  {"url",
                                   "https://raw.githubusercontent.com/duerrsimon/bioicons/main/static/icons/cc0/"
                                   "Cell_Biology/someone/Cell_1.svg"}}));
  EXPECT_EQ(found["icons"][4]["id"], "bioicons_cell-plate");
  const Json one = tools.call("nerith_search_sci_icons", {{"query", "cell"}, {"download_id", "bioicons_cell_1"}});
  EXPECT_EQ(one["downloaded_paths"], R"(["figures/icons/bioicons_cell_1.svg"])"_json);
  EXPECT_EQ(one["icons"][0]["saved_path"], "figures/icons/bioicons_cell_1.svg");
  // Three searches made two requests: the one that got 503 and the one that fetched the listing. A
  // failure is therefore not kept, while the fetched listing answers the third search.
  EXPECT_EQ(internet.requests("api.github.com").size(), 2u);
}

TEST_F(Drawing, ThreeLabelledPanelsOverABasePictureMakeOneReadableFigure) {
  StandInInternet internet;
  serve_icon_collection(internet);
  // The canvas takes its size from this picture, so the fractions in the arguments below are
  // multiplied by 800 and 600.
  run("convert", {"-size", "800x600", "xc:#DBEAFE", "base.png"});
  tools.call("nerith_figure_theme", {{"action", "set"}, {"venue_preset", "ieee"}});
  // Both downloads are repeated to show that the log does not grow: the title, a blank line and
  // one entry for each of the two icons give the four lines checked below.
  for (int round = 0; round < 2; ++round) {
    tools.call("nerith_search_sci_icons", {{"query", "cell"}, {"download_id", "bioicons_cell_1"}});
    tools.call("nerith_search_sci_icons", {{"query", "dna"}, {"download", true}});
  }
  const std::string attribution = read_bytes(root / "figures/icons/ATTRIBUTION.md");
  // The lines are views into `attribution`, so that string has to outlive them.
  const std::vector<std::string_view> lines = split_lines(attribution);
  EXPECT_EQ(lines.size(), 4u);
  EXPECT_EQ(std::set(lines.begin(), lines.end()).size(), lines.size());
  // The xlink prefix is declared on the root element of this icon. If the icon were placed in the
  // figure without that declaration, the <use> inside would have an unbound prefix and the figure
  // would not be well-formed XML.
  put_file(root / "figures/icons/linked.svg",
           "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' viewBox='0 0 20 20'>"
           "<defs><circle id='dot' r='5'/></defs><use xlink:href='#dot' x='10' y='10'/></svg>");
  const Json panel =
      R"({"x": 0.05, "y": 0.1, "width": 0.28, "height": 0.8, "label": "Stage <1>", "dashed": true})"_json;
  // Some items are incomplete on purpose: a container that is the number 7, an arrow without an
  // end, panels without positions and an empty scale bar. None of them may make the call fail.
  const Json result = tools.call(
      "nerith_compose_labeled_figure",
      {{"output_name", "schematic"},
       {"base_image", "base.png"},
       {"title", "Pipeline & results"},
       {"containers", Json::array({panel, 7})},
       {"icons", Json::array({R"({"icon_id": " DNA_HELIX ", "x": 0.1, "y": 0.3})"_json,
                              R"({"svg_path": "figures/icons/linked.svg", "x": 0.4, "y": 0.3})"_json,
                              R"({"svg_path": "figures/icons/bioicons_cell_1.svg", "x": 0.7, "y": 0.3})"_json})},
       {"arrows",
        Json::array({R"({"from": [0.1]})"_json,
                     R"({"from": [0.33, 0.5], "to": [0.4, 0.5], "via": [0.36, 0.4], "label": "encode"})"_json})},
       {"labels", Json::array({R"({"text": "Input", "x": 0.2, "y": 0.2, "bg": "NONE"})"_json,
                               R"({"text": "Output", "subtext": "logits", "font_size": 10, "anchor": "end"})"_json})},
       {"panels", Json::array({R"j({"tag": "(a)"})j"_json, R"j({"tag": "(b)", "x": 0.36})j"_json,
                               R"j({"tag": "(c)", "x": 0.7})j"_json})},
       {"scale_bar", Json::object()}});
  EXPECT_EQ(result["engine"], "hybrid-svg-composer");
  EXPECT_EQ(result["svg_viewbox_px"], R"([800, 600])"_json);
  EXPECT_EQ(result["dpi"], 300);
  const std::string svg = read_bytes(root / "figures/schematic.svg");
  // xmllint prints nothing with --noout, so what counts is its exit status, which `run` checks.
  run("xmllint", {"--noout", "figures/schematic.svg"});
  EXPECT_THAT(svg, HasSubstr("Stage &lt;1&gt;"));
  EXPECT_THAT(svg, HasSubstr("xmlns:xlink='http://www.w3.org/1999/xlink'><defs>"));
  // Arrow ids follow the position in the input. The first arrow has no "to" and is skipped, so the
  // second keeps number 1 and no id with 0 appears.
  EXPECT_THAT(svg, HasSubstr("id=\"nerith-arr-1\""));
  EXPECT_THAT(svg, Not(HasSubstr("nerith-arr-0")));
  // On the 800 by 600 canvas this box is 0.05, 0.08, 0.25 and 0.25. The labelled container asks
  // for 0.1 and 0.28 by 0.8, which would give 60, 224 and 480, and no argument contains 0.08 or
  // 0.25, so these are defaults.
  EXPECT_THAT(svg, HasSubstr("<rect x=\"40.0\" y=\"48.0\" width=\"200.0\" height=\"150.0\" rx=\"0.0\" fill=\"#F8FAFC\" "
                             "fill-opacity=\"0.88\" stroke=\"#334155\" stroke-width=\"1.6\"/>"));
  // The second line of a label follows the anchor of the first and is set smaller: 9 where the
  // label asks for 10.
  EXPECT_THAT(svg, HasSubstr("font-size=\"9.0\" text-anchor=\"end\" fill=\"#475569\">logits</text>"));
  EXPECT_THAT(svg, HasSubstr(">100 μm</text>"));
  EXPECT_THAT(run("pdftotext", {"figures/schematic.pdf", "-"}), HasSubstr("(b)"));
}

TEST_F(Drawing, TheCanvasFollowsTheBasePictureAndRefusesWhatItCannotShow) {
  const Json blank = tools.call("nerith_compose_labeled_figure", {{"output_name", "blank"}});
  // With neither a base picture nor a size, the canvas is 1200 wide and 0.58 times as high, which
  // is 696.
  EXPECT_EQ(blank["svg_viewbox_px"], R"([1200, 696])"_json);
  EXPECT_THAT(read_bytes(root / "figures/blank.svg"), Not(HasSubstr("<g id=")));

  run("convert", {"-size", "300x200", "xc:red", "photo.jpg"});
  // The height follows from the picture: 1000 * 200 / 300 is 666.67, which is rounded to 667.
  tools.call("nerith_compose_labeled_figure", {{"output_name", "photo"}, {"base_image", "photo.jpg"}, {"width", 1000}});
  EXPECT_THAT(read_bytes(root / "figures/photo.svg"),
              StartsWith("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1000 667\""));
  EXPECT_EQ(figures::jpeg_dimensions(read_bytes(root / "photo.jpg")), (std::pair<uint16_t, uint16_t>(300, 200)));

  // Noise does not compress, so the picture's data address is far beyond the SVG's own limit.
  run("convert", {"-size", "1800x1800", "xc:", "+noise", "Random", "-depth", "8", "noise.png"});
  // Three bytes for each of 1800 x 1800 pixels make 9,720,000, not far above the 8,388,608 asked
  // for here. The assertion stops the test if the picture came out too small to prove anything.
  ASSERT_GT(file_info(root / "noise.png").size, 8u * 1024 * 1024);
  EXPECT_EQ(tools.call("nerith_compose_labeled_figure",
                       {{"output_name", "noise"}, {"base_image", "noise.png"}, {"dpi", 100}})["status"],
            "ok");

  // The file exists, so it is the extension that gets it refused, not a failed lookup.
  put_file(root / "a.gif", "GIF89a");
  EXPECT_EQ(tools.error("nerith_compose_labeled_figure", {{"base_image", "a.gif"}}),
            "不支持的底图格式 .gif（支持 png/jpg/webp/svg）");
  EXPECT_EQ(tools.error("nerith_compose_labeled_figure", {{"base_image", " gone.png "}}), "底图文件不存在: gone.png");
  // The unknown id is quoted with its trailing blank, as sent, whereas the missing base picture
  // above is named after trimming.
  EXPECT_EQ(tools.error("nerith_compose_labeled_figure", {{"icons", R"([{"icon_id": "unicorn "}])"_json}}),
            "未找到内置图标 ID: unicorn ");
}

TEST_F(Drawing, DiagramsOfThePageAreSavedAsSourceAndExported) {
  // The engine name is trimmed and lower-cased, and 50 dpi is raised to 100. An SVG source is
  // itself one of the saved figures, so no separate script is reported.
  const Json svg =
      tools.call("nerith_render_diagram", {{"engine", " SVG "},
                                           {"code", "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='30'/>"},
                                           {"output_name", "box.svg"},
                                           {"dpi", 50}});
  EXPECT_EQ(svg["engine"], "svg");
  EXPECT_EQ(svg["dpi"], 100);
  EXPECT_FALSE(svg.contains("saved_script"));
  EXPECT_EQ(tools.error("nerith_render_diagram"), "不支持的 engine: （可选 'mermaid' | 'echarts' | 'svg'）");
  EXPECT_EQ(tools.error("nerith_render_diagram", {{"engine", "echarts"}}),
            "engine='echarts' 需要提供 option JSON 对象");
  // The folder is there although no call so far has reported a saved script.
  EXPECT_TRUE(is_dir(root / "scripts"));

  // The tool waits until the page has drawn the diagram. It runs on another thread so that this
  // one can play the page and reply.
  auto outcome = std::async([&] {
    return tools.call("nerith_render_diagram",
                      {{"engine", "mermaid"}, {"code", " graph LR; A-->B \n"}, {"output_name", "fig_a.svg"}});
  });
  const Json request = app.events().wait_for("nerith-mcp-bridge-request");
  EXPECT_EQ(request["kind"], "diagram_render_svg");
  EXPECT_THAT(request["call_id"].text(), testing::MatchesRegex("diag_[0-9a-f]{32}"));
  EXPECT_EQ(request["args"]["theme"]["venue_preset"], "nature");
  // The page gets the code exactly as sent, while the script saved further down has its outer
  // blanks removed.
  EXPECT_EQ(request["args"]["code"], " graph LR; A-->B \n");
  // The call_id ties the reply to the waiting tool call. The reply has to go out before
  // outcome.get(), which blocks until the tool has finished.
  app.call("nerith_mcp_bridge_reply",
           {{"callId", request["call_id"]},
            {"ok", true},
            {"payload", Json::object({{"svg_markup",
                                       "\n <svg xmlns='http://www.w3.org/2000/svg' width='90' height='40'><text x='5' "
                                       "y='20'>A</text></svg> \n"}})}});
  const Json drawn = outcome.get();
  EXPECT_EQ(drawn["saved_script"], "scripts/fig_a.mmd");
  EXPECT_EQ(read_bytes(root / "scripts/fig_a.mmd"), "graph LR; A-->B");
  EXPECT_EQ(drawn["saved_figures"], R"(["figures/fig_a.pdf", "figures/fig_a.png", "figures/fig_a.svg"])"_json);
  EXPECT_THAT(read_bytes(root / "figures/fig_a.svg"), StartsWith("<svg"));

  // The first reply carries the page's own error, which is passed on word for word. The other two
  // claim success, but one holds markup that is not SVG and the other a string where an object is
  // expected.
  const std::pair<Args, std::string> failures[] = {
      {{{"ok", false}, {"error", "离线图表渲染失败: Parse error on line 1"}},
       "离线图表渲染失败: Parse error on line 1"},
      {{{"ok", true}, {"payload", Json::object({{"svg_markup", "<html/>"}})}}, "前端图表渲染未返回有效 SVG"},
      {{{"ok", true}, {"payload", "<svg/>"}}, "前端图表渲染未返回有效 SVG"},
  };
  for (const auto& [reply, message] : failures) {
    // Without this, wait_for could find the request of an earlier round, and the reply would carry
    // a call_id that no tool call is waiting for.
    app.events().clear();
    auto refused = std::async([&] {
      return tools.error("nerith_render_diagram", {{"engine", "echarts"}, {"option", R"({"z": 1, "a": [2]})"_json}});
    });
    // The table entry is constant and the id is not known until the request arrives, so the reply
    // is completed in a copy.
    Args answer = reply;
    answer.emplace_back("callId", app.events().wait_for("nerith-mcp-bridge-request")["call_id"]);
    app.call("nerith_mcp_bridge_reply", answer);
    EXPECT_EQ(refused.get(), message);
  }
  // The option is written with sorted keys, two blanks of indent and no final line end. The script
  // is there although all three renderings failed, so the source of a failed chart is not lost.
  EXPECT_EQ(read_bytes(root / "scripts/fig_diagram.echarts.json"), "{\n  \"a\": [\n    2\n  ],\n  \"z\": 1\n}");
}

}  // namespace
}  // namespace orvanta::test
