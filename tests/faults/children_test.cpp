// What the core starts ends with it, also when the core is killed and has no chance to stop anything: a compile, an
// office proof, the slide converter and a domain pack's Python, each of which starts a helper of its own.
#include <gmock/gmock.h>

#include <csignal>

#include "base/crypto.h"
#include "base/files.h"
#include "base/text.h"
#include "support/checks.h"
#include "support/driver.h"
#include "support/papers.h"
#include "support/profile.h"

namespace orvanta {
namespace {

/// The processes that carry a marker of the core with that process id.
std::vector<int> started_by(int core) {
  const std::string marker = fmt::format("NERITH_PROCESS_TREE_{}=", core);
  std::vector<int> pids;
  for (const DirEntry& entry : list_dir("/proc")) {
    const auto pid = parse_number<int>(entry.name);
    const auto environment = if_possible([&] { return read_bytes(Path("/proc") / entry.name / "environ"); });
    if (pid && environment && (environment->starts_with(marker) || contains(*environment, '\0' + marker))) {
      pids.push_back(*pid);
    }
  }
  return pids;
}

struct ChildKind {
  const char* name;
  /// The program that a stand-in takes the place of, which starts a helper and waits; none runs the real one.
  const char* program;
  const char* command;
  test::Args (*args)(const Path& workspace);
};

/// A deck of one slide, which the real converter's Python takes a few seconds over.
test::Args deck_of_one_slide(const Path& workspace) {
  test::put_file(
      workspace / "ppt-decks/talk/svg_output/slide_01.svg",
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="1280" height="720"><text x="80" y="300">a</text></svg>)");
  return {{"workspaceDir", workspace}, {"deckDir", "ppt-decks/talk"}, {"force", true}};
}

void PrintTo(const ChildKind& kind, std::ostream* out) { *out << kind.name; }

const ChildKind kKinds[] = {
    {"TeX", "pdflatex", "latex_compile",
     [](const Path&) -> test::Args {
       return {{"directory", "."}, {"compiler", "pdflatex"}, {"mainFile", "main.tex"}, {"args", Json::array()}};
     }},
    {"Office", "soffice", "office_render_docx_pdf",
     [](const Path&) -> test::Args {
       return {{"docxBase64", base64_encode("docx")}};
     }},
    {"Converter", nullptr, "ppt_engine_export_pptx", deck_of_one_slide},
};

class Children : public testing::TestWithParam<ChildKind> {
 protected:
  test::TempProfile profile;
  const test::StandInPrograms programs;
  const Path workspace = profile.home() / "paper";
};

TEST_P(Children, NoneOutlivesAKilledCore) {
  // The stand-in starts a helper that would outlive it, as the real programs do.
  if (GetParam().program) programs.add(GetParam().program, "sleep 600 & wait");
  test::put_file(workspace / "main.tex", "\\documentclass{article}");
  test::Driver core;
  core.call("set_project_path", {{"path", workspace}});
  if (GetParam().command == std::string_view("office_render_docx_pdf")) {
    core.call("office_detect_engines", {{"forceRefresh", true}});
  }
  core.send(GetParam().command, GetParam().args(workspace));
  const int pid = core.process().pid();
  ASSERT_TRUE(test::eventually([&] { return started_by(pid).size() >= (GetParam().program ? 2 : 1); }));

  kill(pid, SIGKILL);
  core.process().wait();
  EXPECT_TRUE(test::eventually([&] { return started_by(pid).empty(); }, 5s)) << started_by(pid).size();
}

INSTANTIATE_TEST_SUITE_P(, Children, testing::ValuesIn(kKinds));

}  // namespace
}  // namespace orvanta
