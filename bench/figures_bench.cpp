/*
 * Sets the figure commands against the command-line tools that do the same work: SVG conversion
 * against rsvg-convert, TIFF encoding against convert, and a TikZ build against xelatex with
 * pdftoppm. One generated SVG feeds the first two comparisons, and the files of both sides land in
 * one project folder. The two sides of a pair alternate for nine rounds, and the median of each
 * goes to report. Inputs for the outside programs, such as the canvas PNG and the TeX file, have
 * to be written before their rounds begin.
 */
#include <algorithm>

#include "base/files.h"
#include "commands/svg/raster.h"
#include "commands/svg/tiff.h"
#include "support/papers.h"
#include "support/report.h"
#include "support/tool_client.h"

namespace orvanta::bench {
namespace {

// An odd number gives the sorted times a middle element: 9 / 2 is index 4, with four times on
// either side.
constexpr int kRounds = 9;
constexpr uint32_t kDpi = 300;

/// A journal figure of the usual kind: panels, a grid of bars with labels, axes and a legend.
std::string sample_figure() {
  std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='720' height='480' viewBox='0 0 720 480'>";
  svg += "<rect width='720' height='480' fill='#FFFFFF'/>";
  for (int panel = 0; panel < 3; ++panel) {
    // Panels are 220 wide and start at 20, 256 and 492, which leaves gaps of 16. The last one ends
    // at 712, inside the width of 720.
    const int left = 20 + panel * 236;
    svg += fmt::format("<rect x='{}' y='40' width='220' height='400' fill='#F8FAFC' stroke='#334155'/>", left);
    svg += fmt::format("<text x='{}' y='30' font-family='sans-serif' font-size='16' font-weight='700'>({})</text>",
                       left, static_cast<char>('a' + panel));
    for (int bar = 0; bar < 12; ++bar) {
      // Heights look irregular but are the same in every run, and stay between 40 and 339. Bar 11
      // of panel 2 has 407 + 106 = 513, which leaves 213 after the remainder and gives a height of
      // 253.
      const int height = 40 + (bar * 37 + panel * 53) % 300;
      // SVG counts y downwards, so 420 minus the height puts the foot of each bar on the axis at
      // 420. The last bar starts at left + 199 and ends at left + 211, still inside its panel.
      svg += fmt::format("<rect x='{}' y='{}' width='12' height='{}' fill='#{}'/>", left + 12 + bar * 17, 420 - height,
                         height, bar % 2 ? "4DBBD5" : "E64B35");
      svg += fmt::format("<text x='{}' y='436' font-family='sans-serif' font-size='8'>g{}</text>", left + 12 + bar * 17,
                         bar);
    }
    svg += fmt::format("<path d='M {0} 420 H {1} M {0} 60 V 420' stroke='#111827' stroke-width='1.5'/>", left + 8,
                       left + 216);
  }
  return svg + "</svg>";
}

/// The ways take turns, so that a change in the machine's load falls on both.
std::pair<double, double> medians_in_turn(const std::function<void()>& ours, const std::function<void()>& theirs) {
  std::vector<double> a, b;
  for (int round = 0; round < kRounds; ++round) {
    // A median of one run is that run's time. The real median is taken below, over the rounds.
    a.push_back(median_millis(1, ours));
    b.push_back(median_millis(1, theirs));
  }
  std::ranges::sort(a);
  std::ranges::sort(b);
  return {a[kRounds / 2], b[kRounds / 2]};
}

// The Stealth arrow tip comes from the TikZ library arrows.meta and "right=2cm of a" from
// positioning, so both builds below must load the two libraries.
constexpr char kTikz[] =
    "\\node[draw, rounded corners, fill=blue!10] (a) {Encoder};\n"
    "\\node[draw, rounded corners, fill=red!10, right=2cm of a] (b) {Decoder};\n"
    "\\draw[-{Stealth}] (a) -- node[above] {latent $z$} (b);";

}  // namespace

void run_benchmarks() {
  test::TestApp app;
  const Path root = app.open_project("paper");
  const test::ToolClient tools(app);
  const std::string figure = sample_figure();
  test::put_file(root / "figure.svg", figure);

  const auto ours = [&] {
    tools.call("nerith_convert_svg", {{"workspace_dir", root}, {"svg_path", "figure.svg"}, {"dpi", kDpi}});
  };
  const auto pdf_by_rsvg = [&] {
    test::output_of("rsvg-convert", {"-f", "pdf", "-o", "rsvg.pdf", "figure.svg"}, root);
  };
  // The tool always makes the PNG beside the PDF, so the fair comparison makes both.
  const auto pdf_and_png_by_rsvg = [&] {
    pdf_by_rsvg();
    // SVG lengths count 96 pixels to the inch, so 300 dpi needs a zoom of 300 / 96 = 3.125. The
    // figure of 720 by 480 becomes 2250 by 1500 pixels.
    test::output_of("rsvg-convert", {"-f", "png", "-z", fmt::format("{}", kDpi / 96.0), "-o", "rsvg.png", "figure.svg"},
                    root);
  };
  const auto [convert, rsvg] = medians_in_turn(ours, pdf_by_rsvg);
  report({"nerith_convert_svg, PDF and PNG at 300 dpi", convert, "rsvg-convert -f pdf", rsvg, 1.2});
  // The tool is timed afresh and not taken from the pair above, so that these two medians also
  // come from the same stretch of time.
  const auto [convert_again, rsvg_both] = medians_in_turn(ours, pdf_and_png_by_rsvg);
  report(
      {"nerith_convert_svg, PDF and PNG at 300 dpi", convert_again, "rsvg-convert to PDF and to PNG", rsvg_both, 1.2});

  const svg::Document document = svg::Document::parse(figure);
  const double scale = kDpi / 96.0;
  const svg::Canvas canvas =
      svg::Canvas::draw(document, {.canvas = {720 * scale, 480 * scale}, .scale = scale, .background = svg::Rgb{}});
  test::put_file(root / "canvas.png", canvas.png());
  // Our side starts from the canvas in memory and includes flattening it over white. The other
  // side starts a program, decodes the PNG and writes a file.
  const auto [tiff, magick] = medians_in_turn(
      [&] {
        const std::string rgb = canvas.rgb_over_white();
        svg::encode_rgb_tiff(canvas.width(), canvas.height(), rgb, kDpi);
      },
      [&] {
        test::output_of("convert", {"canvas.png", "-compress", "LZW", "canvas.tiff"}, root);
      });
  report({"figure TIFF, LZW at 300 dpi", tiff, "convert of the PNG to LZW TIFF", magick, 1.5});

  // The doubled braces are escapes that fmt turns into single ones. Only the lone pair takes an
  // argument, and the braces inside kTikz are left alone because arguments are not parsed as
  // format text.
  test::put_file(root / "tikz/fig.tex",
                 fmt::format("\\documentclass[border=4.0pt]{{standalone}}\n\\usepackage{{tikz}}\n"
                             "\\usetikzlibrary{{arrows.meta,positioning}}\n\\begin{{document}}\n"
                             "\\begin{{tikzpicture}}\n{}\n\\end{{tikzpicture}}\n\\end{{document}}\n",
                             kTikz));
  const auto [compile, by_hand] = medians_in_turn(
      [&] {
        const Json done =
            tools.call("nerith_compile_tikz", {{"workspace_dir", root},
                                               {"tikz_code", kTikz},
                                               {"tikz_libraries", Json::array({"arrows.meta", "positioning"})},
                                               {"compiler", "xelatex"},
                                               {"output_name", "fig"}});
        if (done["success"] != true) fail("nerith_compile_tikz failed");
      },
      [&] {
        test::output_of("xelatex", {"-interaction=nonstopmode", "-file-line-error", "-no-shell-escape", "fig.tex"},
                        root / "tikz");
        // This needs the fig.pdf that xelatex has just written. With -singlefile the picture is
        // named fig.png, without a page number.
        test::output_of("pdftoppm", {"-png", "-r", "300", "-singlefile", "fig.pdf", "fig"}, root / "tikz");
      });
  report({"nerith_compile_tikz with preview", compile, "xelatex and pdftoppm by hand", by_hand, 1.05});
}

}  // namespace orvanta::bench
