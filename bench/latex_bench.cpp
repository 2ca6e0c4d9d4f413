/*
 * Compares a LaTeX build through the latex_compile command with the same programs run by hand and
 * with latexmk. The three take turns for 15 rounds, and the paper folder is deleted and written
 * anew for each run, so none gains from auxiliary files that another left. The medians come back
 * in the order in which the ways were passed, and both reports rely on that order.
 */
#include <algorithm>

#include "support/papers.h"
#include "support/report.h"
#include "support/test_app.h"

namespace orvanta::bench {
namespace {

/// The ways take turns, so that a change in the machine's load falls on all of them.
std::vector<double> medians_in_turn(const std::vector<std::function<void()>>& ways,
                                    const std::function<void()>& prepare) {
  constexpr int kRounds = 15;
  std::vector<std::vector<double>> times(ways.size());
  for (int round = 0; round < kRounds; ++round) {
    for (size_t way = 0; way < ways.size(); ++way) times[way].push_back(median_millis(1, ways[way], prepare));
  }
  std::vector<double> medians;
  for (std::vector<double>& series : times) {
    std::ranges::sort(series);
    medians.push_back(series[kRounds / 2]);
  }
  return medians;
}

}  // namespace

void run_benchmarks() {
  test::TestApp app;
  const Path paper = app.open_project() / "paper";
  const auto from_clean = [&] {
    remove_tree(paper);
    test::put_sample_paper(paper);
  };
  const auto run_tex = [&](const char* program, test::Texts args) {
    // The shared options go behind the caller's own, which keeps main.tex last on the command
    // line.
    args.insert(args.end(), {"-interaction=nonstopmode", "-file-line-error", "-synctex=1", "main.tex"});
    test::output_of(program, args, paper);
  };
  const auto ours = [&] {
    const test::Args request{
        {"directory", paper}, {"compiler", "pdflatex"}, {"mainFile", "main.tex"}, {"args", Json::array()}};
    if (app.call("latex_compile", request)["success"] != true) fail("latex_compile failed");
  };
  // The first run writes the citations to main.aux, from which bibtex makes main.bbl. The second
  // run takes in that bibliography, and the third settles the references to it.
  const auto by_hand = [&] {
    run_tex("pdflatex", {});
    test::output_of("bibtex", {"main"}, paper);
    run_tex("pdflatex", {});
    run_tex("pdflatex", {});
  };
  const auto times = medians_in_turn({ours, by_hand, [&] { run_tex("latexmk", {"-pdf"}); }}, from_clean);
  report({"latex_compile from clean", times[0], "the same runs by hand", times[1], 1.05});
  report({"latex_compile from clean", times[0], "latexmk -pdf", times[2], 1});
}

}  // namespace orvanta::bench
