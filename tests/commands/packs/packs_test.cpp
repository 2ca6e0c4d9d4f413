/*
 * Covers domain packs, isolated Python environments that are installed on demand and used to draw
 * figures. The DomainPacks tests share one app and one installed pack and depend on their order:
 * the first installs it, the next ones run scripts or check arguments, and the last breaks the
 * installation on purpose. Progress events, the returned JSON and the files on disk are checked
 * against each other. The PackList tests take a new app each and write the records by hand, so
 * they need no installation.
 */
#include <gmock/gmock.h>

#include "base/environment.h"
#include "base/files.h"
#include "base/text.h"
#include "commands/workspace/active.h"
#include "platform/child.h"
#include "platform/folders.h"
#include "support/pack_index.h"
#include "support/papers.h"
#include "support/test_app.h"
#include "support/tool_client.h"

namespace orvanta::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

/// One installed pack for the whole suite: making its environment takes seconds.
class DomainPacks : public testing::Test {
 protected:
  // Runs once before the suite's first test, and its partner once after the last. The objects live
  // on the heap so that they are built and torn down at these points rather than with the
  // program's statics.
  static void SetUpTestSuite() { shared_ = new Shared; }
  static void TearDownTestSuite() { delete shared_; }

  // The order of the members matters: they are built from top to bottom and destroyed in reverse.
  // The index settings are in place before the app starts, and root and tools are both made from
  // the app.
  struct Shared {
    PackIndexEnvironment index;
    TestApp app;
    Path root = app.open_project("paper");
    ToolClient tools{app};
  };

  TestApp& app() { return shared_->app; }
  const Path& root() { return shared_->root; }
  ToolClient& tools() { return shared_->tools; }
  Json run(Args args) { return tools().call("nerith_run_domain_python", std::move(args)); }
  std::string run_error(Args args) { return tools().error("nerith_run_domain_python", std::move(args)); }
  Path pack_folder(std::string_view id) { return app_data_dir() / "domain-packs" / id; }

  static inline Shared* shared_ = nullptr;
};

// Reduces each event to its stage and percentage, such as "installing 45", so that a whole run can
// be compared as one list.
std::vector<std::string> progress_of(const std::vector<Json>& events) {
  std::vector<std::string> seen;
  for (const Json& event : events)
    seen.push_back(fmt::format("{} {}", event["stage"].text(), event["progress"].dump()));
  return seen;
}

TEST_F(DomainPacks, InstallsFromTheSecondIndexWhenTheFirstIsDeadAndThenReusesIt) {
  workspace::set_active_workspace(app().app().state<workspace::ActiveWorkspaceState>(), root());
  // start returns without waiting, so the command and the tool call below ask for the same pack at
  // the same time. The padded upper-case id must be taken as bio-pack, or the two would not meet.
  auto by_command = app().start("nerith_domain_pack_install", {{"packId", " BIO-PACK "}});
  const Json by_tool = tools().call("nerith_ensure_domain_pack", {{"pack_id", "bio-pack"}, {"reason", "Circos"}});
  const Json by_page = by_command.get();

  // Either caller may come first, so the test asks just that the two answers differ.
  EXPECT_NE(by_page["from_cache"], by_tool["from_cache"]) << "one installs, the other waits for it";
  // One series of events for two requests shows a single installation. The second "installing"
  // step is the move from the first index to the next.
  EXPECT_THAT(progress_of(app().events().named("nerith-domain-pack-progress")),
              ElementsAre("creating_venv 15", "installing 45", "installing 70", "ready 100"));
  EXPECT_EQ(app().events().named("nerith-domain-pack-progress")[1]["message"],
            "正在按需下载 生物与医学绘图包 (Bio / Omics)（tsinghua 镜像，共 8 个白名单包）…");
  for (const Json& answer : {by_page, by_tool}) {
    EXPECT_EQ(answer["status"], "ready");
    EXPECT_EQ(answer["pack_id"], "bio-pack");
    EXPECT_EQ(answer["installer_used"], "python-venv");
    EXPECT_EQ(answer["mirror_used"], "pypi");
  }
  EXPECT_THAT(by_tool["domain_skill_guide"].text(), StartsWith("# Bio / Omics Plotting Guide (`bio-pack`)"));
  EXPECT_THAT(by_tool["hint"].text(), StartsWith("生物与医学绘图包 (Bio / Omics) 已就绪。"));

  // The record is first compared as text, which pins its indentation and the order of its keys,
  // and parsed after that.
  const std::string record = read_text(pack_folder("bio-pack") / "manifest.json");
  EXPECT_THAT(record, StartsWith("{\n  \"pack_id\": \"bio-pack\",\n  \"packages\": [\n"));
  const Json manifest = Json::parse(record);
  EXPECT_EQ(manifest["packages"].items().size(), 8u);
  // Importing with the pack's own interpreter proves that the packages were really installed,
  // whatever the record says.
  EXPECT_EQ(output_of(pack_folder("bio-pack") / "venv/bin/python", {"-c", "import openpyxl, matplotlib; print(1)"}),
            "1\n");

  // Clearing the events first means that the empty list below speaks for the second request alone:
  // a pack that is ready reports no progress.
  app().events().clear();
  EXPECT_EQ(app().call("nerith_domain_pack_install", {{"packId", "bio-pack"}})["from_cache"], true);
  EXPECT_TRUE(app().events().named("nerith-domain-pack-progress").empty());
  const Json listed = tools().call("nerith_list_domain_packs");
  EXPECT_EQ(listed["uv_available"], false);
  EXPECT_EQ(listed["packs"][0]["installed"], true);
  EXPECT_EQ(listed["packs"][0]["mirror_used"], "pypi");
  EXPECT_EQ(listed["packs"][1]["installed"], false);
}

TEST_F(DomainPacks, ARunDrawsInTheProjectThemeAndKeepsItsScript) {
  // The theme is stored for the project before the run; the script then finds it as NERITH_THEME
  // without being given it as an argument.
  app().call("nerith_figure_theme_set",
             {{"workspaceDir", root().native()}, {"input", R"({"palette": "science"})"_json}});
  put_file(root() / "data" / "counts.tsv", "group\tvalue\nA\t3\nB\t5\nC\t2\n");
  // The script neither imports nor loads anything: df, the palettes and the panel helper are
  // supplied by the runner. df holds the data file's three rows, hence "rows 3" below.
  const std::string code =
      "colors = NERITH_PALETTES[NERITH_THEME['palette']]\n"
      "fig, axes = _nerith_multipanel(1, 2)\n"
      "axes[0].bar(df['group'], df['value'], color=colors[0])\n"
      "axes[1].plot(df['value'], color=colors[1])\n"
      "print('rows', len(df))\n";
  // The output name loses its extension and its space becomes an underscore, giving Fig_1 for the
  // script and the figures alike. The data path may be written with a backslash.
  const Json got = run({{"pack_id", "bio-pack"},
                        {"python_code", code},
                        {"output_name", "Fig 1.png"},
                        {"data_file", "data\\counts.tsv"},
                        {"export_tiff", true},
                        {"workspace_dir", root().native()}});

  EXPECT_EQ(got["status"], "ok");
  EXPECT_EQ(got["saved_script"], "scripts/Fig_1.py");
  // The saved script is the code as it was passed, ending in one line break, with none of what the
  // runner supplies mixed in.
  EXPECT_EQ(read_text(root() / "scripts/Fig_1.py"), code.substr(0, code.size() - 1) + "\n");
  EXPECT_THAT(got["saved_figures"].get<Texts>(),
              ElementsAre("figures/Fig_1.pdf", "figures/Fig_1.png", "figures/Fig_1.svg", "figures/Fig_1.tiff"));
  EXPECT_EQ(got["latex_include_path"], "../figures/Fig_1.pdf");
  EXPECT_EQ(got["stdout"], "rows 3");
  EXPECT_EQ(got["layout_diagnostics"]["axesCount"], 2);
  EXPECT_EQ(got["hint"],
            "已在隔离学科包 bio-pack 中完成绘图。请用 read（或 visual-critic）实看 figures/Fig_1.png 核对图面质量。");
  // Independent programs read the results, so a file with the right name but the wrong format
  // would fail here.
  EXPECT_THAT(output_of("pdfinfo", {root() / "figures/Fig_1.pdf"}), testing::ContainsRegex("Pages: +1\n"));
  EXPECT_THAT(output_of("tiffinfo", {root() / "figures/Fig_1.tiff"}), HasSubstr("LZW"));
  EXPECT_THAT(output_of("file", {root() / "figures/Fig_1.png"}), HasSubstr("PNG image data"));
  const std::string svg = read_text(root() / "figures/Fig_1.svg");
  // The bars use colors[0], so this colour shows that the project's theme reached the drawing. The
  // panel letter checked next is not in the script and comes from the helper.
  EXPECT_THAT(svg, HasSubstr("#3b4992")) << "the science palette's first colour";
  EXPECT_THAT(svg, HasSubstr("(a)"));
}

TEST_F(DomainPacks, AFailedOrEmptyRunReportsNoOldFigures) {
  // Without an output name the files are called fig_domain. This run leaves real figures under
  // that name, which the next run, using the same default, must not report as its own.
  const Json first =
      run({{"pack_id", "bio-pack"}, {"python_code", "plt.plot([1, 2])"}, {"workspace_dir", root().native()}});
  EXPECT_EQ(first["saved_script"], "scripts/fig_domain.py");
  EXPECT_EQ(first["png_path"], "figures/fig_domain.png");

  // The first line imitates the runner's own marker with broken JSON, which must neither fail the
  // run nor become diagnostics. The second prints 2500 characters, of which 2000 are returned.
  const Json empty = run({{"pack_id", "bio-pack"},
                          {"python_code", "print('__NERITH_DOMAIN_META__={broken')\nprint('x' * 2500)"},
                          {"workspace_dir", root().native()}});
  EXPECT_TRUE(empty["saved_figures"].items().empty());
  EXPECT_EQ(empty["layout_diagnostics"], nullptr);
  EXPECT_EQ(empty["latex_include_path"], nullptr);
  EXPECT_EQ(empty["stdout"].text().size(), 2000u);
  EXPECT_EQ(empty["hint"], "已在隔离学科包 bio-pack 中完成绘图。请用 read（或 visual-critic）实看 PNG 核对图面质量。");

  const std::string failed = run_error({{"pack_id", "bio-pack"},
                                        {"python_code", "raise ValueError('bad column')"},
                                        {"output_name", "broken"},
                                        {"workspace_dir", root().native()}});
  // The source is saved even though the run fails, and the message names the file so that it can
  // be corrected there.
  EXPECT_THAT(failed, StartsWith("学科包 Python 脚本执行报错（已保存源码到 scripts/broken.py）:\n"));
  EXPECT_THAT(failed, HasSubstr("ValueError: bad column"));
  EXPECT_TRUE(is_file(root() / "scripts/broken.py"));
}

TEST_F(DomainPacks, ArgumentsAreCheckedBeforeAnythingRuns) {
  put_file(app().home() / "outside.csv", "a\n1\n");
  // The link's name is an ordinary relative path, so it passes the spelling checks and is refused
  // once it is resolved.
  std::filesystem::create_symlink(app().home() / "outside.csv", root() / "linked.csv");
  const Path ws = root();
  // A blank or non-text value counts as missing. A parent step is refused even where it would stay
  // inside the project, as in a/../b.csv. Running the code x would raise a NameError, so an exact
  // match with these messages shows that the script was not reached.
  const std::pair<Args, std::string> cases[] = {
      {{{"python_code", "x"}}, "缺少必填参数 pack_id"},
      {{{"pack_id", " "}, {"python_code", "x"}}, "缺少必填参数 pack_id"},
      {{{"pack_id", "bio-pack"}, {"python_code", 3}}, "缺少必填参数 python_code"},
      {{{"pack_id", "bio-pack"}, {"python_code", "x"}, {"data_file", "..\\data.csv"}},
       "非法 data_file 路径: ..\\data.csv"},
      {{{"pack_id", "bio-pack"}, {"python_code", "x"}, {"data_file", "/data.csv"}}, "非法 data_file 路径: /data.csv"},
      {{{"pack_id", "bio-pack"}, {"python_code", "x"}, {"data_file", "a/../b.csv"}}, "非法 data_file 路径: a/../b.csv"},
      {{{"pack_id", "bio-pack"}, {"python_code", "x"}, {"data_file", " none.csv "}}, "数据文件不存在: none.csv"},
      {{{"pack_id", "bio-pack"}, {"python_code", "x"}, {"data_file", "linked.csv"}},
       "Access denied: path is outside allowed directory"},
      {{{"pack_id", "gene-pack"}, {"python_code", "x"}},
       "安全护栏：拒绝安装非白名单学科包 'gene-pack'。官方白名单仅支持: bio-pack, chem-pack, econ-stat-pack, "
       "network-geo-pack"},
  };
  // Each row is copied, since the workspace folder still has to be appended and the table is
  // const.
  for (auto [args, message] : cases) {
    args.emplace_back("workspace_dir", ws.native());
    EXPECT_EQ(run_error(args), message);
  }
  EXPECT_EQ(tools().error("nerith_ensure_domain_pack", {{"pack_id", 7}}),
            "缺少必填参数 pack_id（如 'bio-pack' | 'chem-pack' | 'econ-stat-pack' | 'network-geo-pack'）");
}

// Has to stay behind the tests that draw with bio-pack, because it leaves the shared pack
// uninstalled.
TEST_F(DomainPacks, AFailedReinstallLeavesThePackUninstalled) {
  // Points the remaining index at a local port where no index is expected to answer, so both
  // sources fail. The setting is put back when the test ends.
  const ScopedEnv dead("NERITH_PACK_INDEX_PYPI", "http://127.0.0.1:9/simple");
  app().events().clear();
  // Without force the installed pack would simply be reused, and the dead index would not be
  // tried.
  const std::string error = app().error("nerith_domain_pack_install", {{"packId", "bio-pack"}, {"force", true}});
  EXPECT_THAT(error, StartsWith("按需安装 bio-pack 失败：pypi 安装失败: "));
  EXPECT_THAT(progress_of(app().events().named("nerith-domain-pack-progress")),
              ElementsAre("creating_venv 15", "installing 45", "installing 70", "error 0"));
  // The earlier installation must not show through: after the failure the list gives neither an
  // installed pack nor its old date.
  const Json listed = app().call("nerith_domain_packs_list");
  EXPECT_EQ(listed[0]["installed"], false);
  EXPECT_EQ(listed[0]["installed_at_ms"], nullptr);
}

/// The list reads each pack's record by itself, without installing anything.
class PackList : public testing::Test {
 protected:
  Path folder(std::string_view id) { return app_data_dir() / "domain-packs" / id; }
  // Links a real interpreter into the place where an installed pack keeps its own. That is enough
  // for the list, which looks for the interpreter beside the record.
  void put_interpreter(std::string_view id) {
    create_dirs(folder(id) / "venv/bin");
    std::filesystem::create_symlink(find_program("python3").value(), folder(id) / "venv/bin/python");
  }

  TestApp app;
};

TEST_F(PackList, ARecordCountsOnlyWhenWholeAndBesideAnInterpreter) {
  const Json empty = app.call("nerith_domain_packs_list");
  ASSERT_EQ(empty.items().size(), 4u);
  EXPECT_EQ(empty[3]["id"], "network-geo-pack");
  EXPECT_EQ(empty[0]["installed_at_ms"], nullptr);

  // The first two are accepted: an unknown field is ignored, and the fields may come as an array
  // in order. The others each have one flaw: no time, a negative time, a fractional time, a
  // repeated key, or text after the closing brace.
  const std::pair<std::string, bool> records[] = {
      {R"({"pack_id": "chem-pack", "packages": ["x"], "installer_used": "uv", "mirror_used": "tsinghua",
           "installed_at_ms": 5, "extra": 1})",
       true},
      {R"(["chem-pack", ["x"], "uv", "tsinghua", 5])", true},
      {R"({"pack_id": "chem-pack", "packages": [], "installer_used": "uv", "mirror_used": "tsinghua"})", false},
      {R"({"pack_id": "chem-pack", "packages": [], "installer_used": "uv", "mirror_used": "t", "installed_at_ms": -1})",
       false},
      {R"({"pack_id": "chem-pack", "packages": [], "installer_used": "uv", "mirror_used": "t", "installed_at_ms": 1.5})",
       false},
      {R"({"pack_id": "a", "pack_id": "b", "packages": [], "installer_used": "uv", "mirror_used": "t",
           "installed_at_ms": 5})",
       false},
      {R"({"pack_id": "chem-pack", "packages": [], "installer_used": "uv", "mirror_used": "t", "installed_at_ms": 5} x)",
       false},
  };
  put_file(folder("chem-pack") / "manifest.json");
  put_interpreter("chem-pack");
  for (const auto& [record, valid] : records) {
    write_bytes(folder("chem-pack") / "manifest.json", record);
    const Json chem = app.call("nerith_domain_packs_list")[1];
    EXPECT_EQ(chem["installed"], valid) << record;
    EXPECT_EQ(chem["installed_at_ms"], valid ? Json(5) : Json()) << record;
    // The records name one package or none, yet five are listed, so the package list does not come
    // from the record.
    EXPECT_EQ(chem["packages"].items().size(), 5u) << "always the catalogue's";
  }

  // This folder gets a valid record but no interpreter. The pack does not count as installed,
  // though the record's details are still shown.
  put_file(folder("econ-stat-pack") / "manifest.json", std::get<0>(records[1]));
  const Json econ = app.call("nerith_domain_packs_list")[2];
  EXPECT_EQ(econ["installed"], false) << "no interpreter";
  EXPECT_EQ(econ["installer_used"], "uv");
}

TEST_F(PackList, WithoutUvOrPythonTheInstallGivesAdvice) {
  // PATH is reduced to one empty folder, so no program can be found through it. The folder is
  // declared first and therefore outlives the setting that names it.
  const TempDir empty("orvanta-path-");
  const ScopedEnv path("PATH", empty.path().native());
  EXPECT_THAT(app.error("nerith_domain_pack_install", {{"packId", "chem-pack"}}),
              StartsWith("本机未检测到 `uv` 或 `python`，无法按需下载专业学科绘图包"));
  // The failure is also the last progress event, so a page that just follows the events learns of
  // it too.
  EXPECT_EQ(app.events().named("nerith-domain-pack-progress").back()["message"], "未检测到 uv 或 Python");
}

}  // namespace
}  // namespace orvanta::test
