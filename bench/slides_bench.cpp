/*
 * Builds a deck of generated SVG slides that share one picture, then times the app's rendering and
 * export of it against rsvg-convert on the same files. Both commands run once before the timing,
 * and the export's slide count is checked, so an incomplete export ends the run instead of being
 * timed. The medians go out as two rows that share the one rsvg-convert figure.
 */
#include <algorithm>

#include "base/files.h"
#include "support/papers.h"
#include "support/profile.h"
#include "support/report.h"

namespace orvanta::bench {
namespace {

// The texts of the rows spell out 30, so a new count has to be written there too.
constexpr int kSlides = 30;
constexpr int kRounds = 5;

/// A body slide of the usual kind: a title, a picture, cards of text and a formula.
std::string sample_slide(int number) {
  std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='1280' height='720' viewBox='0 0 1280 720'>";
  svg += "<rect width='1280' height='720' fill='#F8FAFC'/>";
  svg += fmt::format(
      "<text x='64' y='84' font-family='Microsoft YaHei' font-size='36' fill='#0F172A'>第 {} 页 "
      "实验结果与分析</text>",
      number);
  svg += "<image href='../assets/figure.png' x='700' y='150' width='520' height='390'/>";
  for (int card = 0; card < 3; ++card) {
    // A card is 110 high and the tops are 130 apart, at 150, 280 and 410, which leaves a gap of
    // 20.
    const int top = 150 + card * 130;
    svg += fmt::format("<rect x='64' y='{}' width='580' height='110' rx='12' fill='#FFFFFF' stroke='#CBD5E1'/>", top);
    svg += fmt::format(
        "<text x='88' y='{}' font-family='Microsoft YaHei' font-size='22' fill='#1E293B'>要点 {}："
        "灵敏度提升两个量级</text>",
        top + 48, card + 1);
    svg += fmt::format(
        "<text x='88' y='{}' font-family='Arial' font-size='18' fill='#475569'>Strain noise "
        "<tspan data-pptx-inline-formula='h_{{n}}^{{2}}'>h</tspan> below 1e-23</text>",
        top + 84);
  }
  return svg + "</svg>";
}

}  // namespace

void run_benchmarks() {
  test::TestApp app;
  const Path root = app.open_project("talk");
  const Path deck = root / "ppt-decks/bench";
  for (int number = 1; number <= kSlides; ++number) {
    // Two digits keep the names in slide order when sorted as text, slide_02 before slide_10. The
    // rsvg-convert loop builds the same names.
    test::put_file(deck / fmt::format("svg_output/slide_{:02}.svg", number), sample_slide(number));
  }
  test::output_of("/usr/bin/python3",
                  {"-c",
                   "from PIL import Image; Image.effect_mandelbrot((1040, 780), (-2, -1.5, 1, 1.5), 100)"
                   ".convert('RGB').save('assets/figure.png')"},
                  [&] {
                    // The directory is made while the arguments are evaluated, so it exists before
                    // Python saves to the relative path assets/figure.png.
                    create_dirs(deck / "assets");
                    return deck;
                  }());
  const test::Args args{{"workspaceDir", root.native()}, {"deckDir", "ppt-decks/bench"}};
  const TempDir pictures;
  const auto one_by_one = [&] {
    for (int number = 1; number <= kSlides; ++number) {
      const std::string name = fmt::format("slide_{:02}", number);
      test::output_of("rsvg-convert", {"-w", "1280", "-o", (pictures.path() / (name + ".png")).native(), name + ".svg"},
                      deck / "svg_output");
    }
  };
  app.call("ppt_engine_render_slides", args);
  if (const Json done = app.call("ppt_engine_export_pptx", args); done["slide_count"] != kSlides) {
    fail("the export wrote {}", done.dump());
  }
  std::vector<double> rendered, exported, theirs;
  // Taking the three in turn spreads a slow spell of the machine over all of them. command_millis
  // is itself a median of 7 runs, so each command runs 35 times here and the rsvg-convert pass 5
  // times.
  for (int round = 0; round < kRounds; ++round) {
    rendered.push_back(command_millis(app, "ppt_engine_render_slides", args));
    exported.push_back(command_millis(app, "ppt_engine_export_pptx", args));
    theirs.push_back(median_millis(1, one_by_one));
  }
  // Sorts the caller's samples in place, so their order by round is lost, and needs at least one.
  // With 5 rounds it returns index 2.
  const auto middle = [](std::vector<double>& times) {
    std::ranges::sort(times);
    return times[times.size() / 2];
  };
  const std::string comparison = "rsvg-convert of the 30 SVGs to 1280-pixel PNG, one after another";
  const double rsvg = middle(theirs);
  report({"ppt_engine_render_slides of 30 slides, with the checks, audit and contact sheet", middle(rendered),
          comparison, rsvg, 1.0});
  report({"ppt_engine_export_pptx of 30 slides, with the checks", middle(exported), comparison, rsvg, 1.0});
}

}  // namespace orvanta::bench
