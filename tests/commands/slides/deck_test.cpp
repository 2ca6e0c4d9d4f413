/*
 * Tests the slide commands from SVG to finished files: rendering with an audit, export to PPTX and
 * PDF, template import, the figures sheet and the removal of deck files. The Decks fixture writes
 * three slides, of which the second has flaws that block the PPTX export until it is mended.
 * Results are read back with Pillow, poppler and LibreOffice, so the engine's own reply is not the
 * only witness. BrokenConverter keeps the same deck but puts small failing Python scripts in place
 * of the converter's, to check errors, leftovers and timeouts.
 */
#include <gmock/gmock.h>

#include "base/files.h"
#include "base/text.h"
#include "commands/fs/atomic_write.h"
#include "commands/slides/checker.h"
#include "commands/slides/export.h"
#include "commands/slides/runtime.h"
#include "platform/process.h"
#include "support/checks.h"
#include "support/test_app.h"
#include "support/tool_client.h"

namespace orvanta::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// A slide without blocking issues. Its title is also searched for in the exported PDF.
constexpr std::string_view kCover = R"(<svg xmlns="http://www.w3.org/2000/svg" width="1280" height="720">
  <rect x="0" y="0" width="1280" height="720" fill="#F8FAFC"/>
  <text x="80" y="300" font-size="56" font-family="Microsoft YaHei" fill="#0F172A">引力波探测的新进展</text>
</svg>)";

/// A picture through ../assets, Chinese text, a block formula, a bar over the title and two texts on each other.
constexpr std::string_view kFlawed = R"(<svg xmlns="http://www.w3.org/2000/svg" width="1280" height="720">
  <rect x="0" y="0" width="1280" height="720" fill="#FFFFFF"/>
  <text x="60" y="80" font-size="36" font-family="Microsoft YaHei" fill="#0F172A">实验装置与核心结果</text>
  <rect x="40" y="50" width="400" height="60" fill="#1E3A8A"/>
  <image href="../assets/fig.png" x="700" y="160" width="480" height="360"/>
  <text x="80" y="300" font-size="24" font-family="Microsoft YaHei" fill="#111827">干涉仪臂长四公里</text>
  <text x="90" y="308" font-size="24" font-family="Microsoft YaHei" fill="#111827">灵敏度提升两个量级</text>
  <g data-pptx-replace-with="formula" data-pptx-bounds="80 460 300 60"><metadata type="application/json"><![CDATA[{"latex": "E=mc^2"}]]></metadata>
    <text x="80" y="500" font-size="28" fill="#111827">E = mc²</text></g>
</svg>)";

// Its one word, 谢谢, marks this slide in exported text: tests look for it when the slide is shown
// and for its absence when it is hidden.
constexpr std::string_view kClosing = R"(<svg xmlns="http://www.w3.org/2000/svg" width="1280" height="720">
  <rect x="0" y="0" width="1280" height="720" fill="#F8FAFC"/>
  <text x="80" y="360" font-size="48" font-family="Microsoft YaHei" fill="#0F172A">谢谢</text>
</svg>)";

// Takes both blocking issues out of kFlawed. The bar covering y 50 to 110, over the title at 80,
// becomes a thin line at 150, and the second text moves from 308 to 360, clear of the one at 300.
// The patterns must match kFlawed letter for letter, or the replacement does nothing.
std::string mended(std::string text) {
  text = replace_all(text, R"(<rect x="40" y="50" width="400" height="60")",
                     R"(<rect x="40" y="150" width="400" height="4")");
  return replace_all(text, R"(<text x="90" y="308")", R"(<text x="80" y="360")");
}

/// Runs Python over the workspace, as an independent reader of what the engine wrote.
std::string python(const std::string& code) {
  const auto result = run_process({.program = "/usr/bin/python3", .args = {"-c", code}});
  EXPECT_TRUE(result.success()) << result.err;
  // print ends its output with a newline, which has to go before callers compare the text.
  return trimmed(result.out);
}

class Decks : public testing::Test {
 protected:
  // The picture is one flat colour and has the 4:3 shape of its box on slide 2. That box spans x
  // 700 to 1180 and y 160 to 520, so the preview pixel at its centre, (940, 340), must show
  // exactly this colour.
  Decks() {
    python(fmt::format("from PIL import Image; Image.new('RGB', (400, 300), (20, 120, 200)).save('{}')",
                       (make_folder("ppt-decks/talk/assets") / "fig.png").native()));
    write_slide(1, kCover);
    write_slide(2, kFlawed);
    write_slide(3, kClosing);
  }

  Path make_folder(const std::string& relative) {
    create_dirs(root / relative);
    return root / relative;
  }
  void write_slide(int number, std::string_view text) {
    // Pads the number to two digits, so 2 gives slide_02.svg. Writing a number again replaces that
    // slide, which is how tests mend one.
    fs::write_file_creating_parents(deck / fmt::format("svg_output/slide_{:02}.svg", number), text);
  }
  Args deck_args(Args more = {}) {
    Args args{{"workspaceDir", root.native()}, {"deckDir", "ppt-decks/talk"}};
    for (auto& member : more) args.push_back(std::move(member));
    return args;
  }

  TestApp app;
  // Keep the order app, root, deck: each is built from the one before, and the constructor writes
  // into deck.
  Path root = app.open_project("talk-paper");
  Path deck = root / "ppt-decks/talk";
};

TEST_F(Decks, ARenderNamesExactlyTheCoveredTitleAndTheCollisionAndShowsEverySlide) {
  const Json report = app.call("ppt_engine_render_slides", deck_args());
  const Json& flawed = report["rendered"][1];
  // Stops the test here if the count is off, since the lines below index both issues.
  ASSERT_EQ(flawed["audit"]["blocking_issues"].items().size(), 2u) << flawed.dump();
  EXPECT_THAT(flawed["audit"]["blocking_issues"][0].text(), HasSubstr("色块/图框遮挡页眉标题「实验装置与核心结果」"));
  EXPECT_THAT(flawed["audit"]["blocking_issues"][1].text(),
              HasSubstr("文本发生重叠碰撞：「干涉仪臂长四公里」与「灵敏度提升两个量级」"));
  EXPECT_EQ(flawed["audit"]["real_image_count"], 1);
  EXPECT_EQ(flawed["audit"]["formula_count"], 1);
  // The picture is referenced through ../assets, so an empty list shows that the path was resolved
  // from the slide's own folder.
  EXPECT_THAT(flawed["broken_images"].items(), IsEmpty());
  for (const size_t index : {0u, 2u})
    EXPECT_THAT(report["rendered"][index]["audit"]["blocking_issues"].items(), IsEmpty());
  // Counts slides, not issues: slide 2 has two blocking issues and adds one.
  EXPECT_EQ(report["quality"]["blocking_count"], 1);
  EXPECT_EQ(report["contact_sheet_path"], "ppt-decks/talk/preview/_contact-sheet.png");
  // The picture's blue reaches the preview, and the flawed slide's cell carries the orange frame.
  EXPECT_EQ(python(fmt::format("from PIL import Image; print(Image.open('{}').convert('RGB').getpixel((940, 340)))",
                               (deck / "preview/slide-02.png").native())),
            "(20, 120, 200)");
  // The samples lie just outside the cells: x = 456 is two pixels left of the second cell and hits
  // the orange frame, x = 19 is one pixel left of the first and hits a plain grey border, and x =
  // 10 is the margin of the sheet.
  EXPECT_EQ(
      python(fmt::format("from PIL import Image; s = Image.open('{}').convert('RGB'); "
                         "print(s.size, s.getpixel((458 - 2, 100)), s.getpixel((20 - 1, 100)), s.getpixel((10, 100)))",
                         (deck / "preview/_contact-sheet.png").native())),
      "(898, 530) (255, 85, 0) (209, 213, 219) (244, 244, 241)");
  const auto events = app.events().named("nerith-ppt-engine-event");
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back()["eventType"], "completed");
}

TEST_F(Decks, TheGateHoldsUntilTheSlideIsMendedAndTheExportOpensInImpress) {
  // A fourth slide with wording of its own, hidden through deck.json. Its text must not turn up in
  // the exported deck.
  write_slide(4, replace_all(kClosing, "谢谢", "隐藏的备用页"));
  fs::write_file_creating_parents(deck / "deck.json", R"({"hiddenSlides": ["svg_output/slide_04.svg"]})");
  app.call("ppt_engine_render_slides", deck_args());
  const Json blocked = app.call("ppt_engine_export_pptx", deck_args());
  // A blocked export is a normal reply with a status and a count, not an error, and it names no
  // output file.
  EXPECT_EQ(blocked["status"], "blocked");
  EXPECT_EQ(blocked["blocking_count"], 1);
  EXPECT_FALSE(blocked.contains("output_path"));
  // Another spelling of the same folder reaches the same gate.
  const Json respelled =
      app.call("ppt_engine_export_pptx", {{"workspaceDir", root.native() + "/"}, {"deckDir", "./ppt-decks//talk/"}});
  EXPECT_EQ(respelled["status"], "blocked");
  write_slide(2, mended(std::string(kFlawed)));
  // Renders again after the mending, so that the count is seen to drop to 0 before the export is
  // tried.
  EXPECT_EQ(app.call("ppt_engine_render_slides", deck_args())["quality"]["blocking_count"], 0);
  const Json exported = app.call("ppt_engine_export_pptx", deck_args());
  ASSERT_EQ(exported["status"], "ok") << exported.dump();
  EXPECT_EQ(exported["output_path"], "ppt-decks/talk/output/deck.pptx");
  // Four slides less the hidden one.
  EXPECT_EQ(exported["slide_count"], 3);
  // The formula group of slide 2 must arrive as a native equation and not just as its fallback
  // text.
  EXPECT_EQ(exported["omml_equation_count"], 1);
  EXPECT_FALSE(exported.contains("blocking_count"));

  const TempDir office;
  // Gives LibreOffice a profile of its own in the temporary folder, so that it neither touches the
  // user's settings nor collides with an instance already running.
  const auto converted = run_process(
      {.program = "soffice",
       .args = {"-env:UserInstallation=file://" + (office.path() / "profile").native(), "--headless", "--convert-to",
                "pdf", "--outdir", office.path().native(), (deck / "output/deck.pptx").native()}},
      {.timeout = std::chrono::seconds(120)});
  ASSERT_TRUE(converted.success()) << converted.err;
  const auto text = run_process({.program = "pdftotext", .args = {(office.path() / "deck.pdf").native(), "-"}});
  EXPECT_THAT(text.out, HasSubstr("灵敏度提升两个量级"));
  EXPECT_THAT(text.out, HasSubstr("谢谢"));
  EXPECT_THAT(text.out, testing::Not(HasSubstr("隐藏的备用页")));
  // Every slide is visible in Impress: the three pages of the deck, none hidden.
  EXPECT_EQ(python(fmt::format("import re, subprocess; print(re.search(r'Pages:\\s+(\\d+)', subprocess.run(['pdfinfo', "
                               "'{}'], capture_output=True, text=True).stdout).group(1))",
                               (office.path() / "deck.pdf").native())),
            "3");

  // Feeds the exported deck back in as the template of a second deck. All three slides must
  // survive the way from PPTX to SVG and back to PPTX.
  const Json imported =
      app.call("ppt_engine_import_template", {{"workspaceDir", root.native()},
                                              {"deckDir", "ppt-decks/again"},
                                              {"templateRelPath", "ppt-decks/talk/output/deck.pptx"}});
  EXPECT_EQ(imported["svg_dir"], "authoring-svg-flat");
  EXPECT_EQ(imported["roundtrip_ready"], true);
  EXPECT_EQ(imported["imported_slides"], 3);
  const Json again = app.call("ppt_engine_export_pptx",
                              {{"workspaceDir", root.native()}, {"deckDir", "ppt-decks/again"}, {"force", true}});
  EXPECT_EQ(again["status"], "ok") << again.dump();
  EXPECT_EQ(again["used_roundtrip"], true);
  EXPECT_EQ(again["slide_count"], 3);
}

TEST_F(Decks, TheAgentsToolsRenderGateAndExport) {
  ToolClient tools(app);
  // The slide list is read leniently: "  2 " is trimmed to 2, the empty entry is skipped, and 7,
  // which matches no slide, is ignored. One slide remains, labelled P02.
  const Json report = tools.call(
      "nerith_ppt_render_slides",
      {{"workspace_dir", root.native()}, {"deck_dir", "ppt-decks/talk"}, {"slides", Json::array({"  2 ", "", 7})}});
  ASSERT_EQ(report["rendered"].items().size(), 1u);
  EXPECT_EQ(report["rendered"][0]["label"], "P02");
  // Sends force as a string, and the gate stays shut.
  EXPECT_EQ(tools.call("nerith_ppt_export_pptx",
                       {{"workspace_dir", root.native()}, {"deck_dir", "ppt-decks/talk"}, {"force", "true"}})["status"],
            "blocked");
  EXPECT_EQ(
      tools.error("nerith_ppt_import_template",
                  {{"workspace_dir", root.native()}, {"deck_dir", "ppt-decks/talk"}, {"template_path", "../x.pptx"}}),
      "非法模板路径: ../x.pptx");
}

TEST_F(Decks, RemovesOnlyFilesOfTheSlideNotesAndPreviewFolders) {
  fs::write_file_creating_parents(deck / "notes/slide_01.md", "n");
  // Five entries remove two files. The first two are spellings of one slide, the folder entry
  // notes/ removes nothing, the note is the second file, and the missing preview is passed over
  // without an error.
  EXPECT_EQ(app.call("ppt_engine_remove_deck_files",
                     deck_args({{"deckRelPaths", Json::array({"./svg_output/slide_03.svg", "svg_output\\slide_03.svg",
                                                              "notes/", "notes/slide_01.md", "preview/none.png"})}})),
            2);
  EXPECT_EQ(app.call("ppt_engine_remove_deck_files", deck_args({{"deckRelPaths", Json::array()}})), 0);
  EXPECT_FALSE(path_exists(deck / "svg_output/slide_03.svg"));
  // Svg_Output shows that folder names are matched with their exact case. A path that climbs out
  // and an empty one get a different message from a path that is merely in the wrong folder.
  for (const auto& [entry, message] :
       {std::pair{"Svg_Output/slide_01.svg", "仅允许清理幻灯片/讲稿/预览目录中的文件: Svg_Output/slide_01.svg"},
        {"assets/fig.png", "仅允许清理幻灯片/讲稿/预览目录中的文件: assets/fig.png"},
        {"../x.svg", "非法待删除路径: ../x.svg"},
        {"", "非法待删除路径: "}}) {
    EXPECT_EQ(app.error("ppt_engine_remove_deck_files", deck_args({{"deckRelPaths", Json::array({entry})}})), message);
  }
}

/// Runs one of poppler's tools over a file, as an outside reader of it.
std::string poppler(const char* tool, std::vector<std::string> args) {
  // Unlike python(), this returns the output untrimmed, as callers only search in it.
  const auto result = run_process({.program = tool, .args = std::move(args)});
  EXPECT_TRUE(result.success()) << tool << ": " << result.err;
  return result.out;
}

TEST_F(Decks, ThePdfHasOnePageForEachShownSlideWithLiveTextAndEmbeddedFonts) {
  fs::write_file_creating_parents(deck / "deck.json", R"({"hiddenSlides": ["svg_output/slide_03.svg"]})");
  // Slide 2 still has its blocking issues and nothing was rendered before, so the PDF export,
  // unlike the PPTX one, does not wait for the gate.
  const Json exported = app.call("ppt_engine_export_pdf", deck_args());
  EXPECT_EQ(exported["output_path"], "ppt-decks/talk/output/deck.pdf");
  EXPECT_EQ(exported["slide_count"], 2);
  const Path pdf = deck / "output/deck.pdf";
  // The reported size has to be that of the finished file on disk.
  EXPECT_EQ(exported["size_bytes"].as_uint(), read_bytes(pdf).size());
  const std::string info = poppler("pdfinfo", {pdf.native()});
  EXPECT_THAT(info, HasSubstr("Pages:           2"));
  // The slides are 1280 x 720 pixels. At 96 pixels and 72 points to the inch that is a factor of
  // 0.75, which gives 960 x 540 points.
  EXPECT_THAT(info, HasSubstr("Page size:       960 x 540 pts"));
  const std::string words = poppler("pdftotext", {pdf.native(), "-"});
  // Finding these words shows that they are stored as text and not drawn as shapes. The last one
  // comes from inside the formula group.
  for (const char* title : {"引力波探测的新进展", "实验装置与核心结果", "E = mc²"})
    EXPECT_THAT(words, HasSubstr(title));
  EXPECT_THAT(words, testing::Not(HasSubstr("谢谢")));
  // Every face is embedded: pdffonts lists "emb sub uni" as yes yes yes.
  const std::string fonts = poppler("pdffonts", {pdf.native()});
  EXPECT_THAT(fonts, testing::ContainsRegex("yes +yes +yes"));
  // Looks for a no in the emb column, recognised by the two yes-or-no columns and the object
  // number after it. The check above only proves that one face is embedded; this one covers the
  // rest.
  EXPECT_THAT(fonts, testing::Not(testing::ContainsRegex(" no +(yes|no) +(yes|no) +[0-9]")));
  EXPECT_THAT(poppler("pdfimages", {"-list", pdf.native()}), HasSubstr("image"));

  // The deck folder does not exist, and the message has to tell the user where to put the first
  // slide.
  EXPECT_EQ(app.error("ppt_engine_export_pdf", {{"workspaceDir", root.native()}, {"deckDir", "ppt-decks/empty"}}),
            "演示目录 ppt-decks/empty 中尚未找到 SVG 幻灯片（请先在 ppt-decks/empty/svg_output/ 下创建 slide_01.svg "
            "等文件）");
}

TEST_F(Decks, TheFiguresSheetShowsEveryPicture) {
  // Adds a second picture of another size and shape next to fig.png, so the sheet has two to lay
  // out. Its size is the only thing checked here.
  python(fmt::format("from PIL import Image; Image.new('RGB', (50, 50), (200, 0, 0)).save('{}')",
                     (deck / "assets/fig2.png").native()));
  EXPECT_EQ(app.call("ppt_engine_build_figures_sheet", deck_args()), "ppt-decks/talk/sources/_figures-sheet.png");
  EXPECT_EQ(python(fmt::format("from PIL import Image; print(Image.open('{}').size)",
                               (deck / "sources/_figures-sheet.png").native())),
            "(972, 284)");
}

/// A converter folder whose scripts misbehave as asked.
class BrokenConverter : public Decks {
 protected:
  BrokenConverter() {
    for (const char* file : {"SKILL.md", "LICENSE"}) fs::write_file_creating_parents(skill / file, "x");
  }
  // Puts a script where the runner looks for it. A test supplies only the scripts that its case
  // reaches.
  void script(const char* name, std::string_view body) {
    fs::write_file_creating_parents(skill / "scripts" / name, body);
  }

  // Must come before skill, which is built from its path.
  TempDir temp;
  Path skill = temp.path() / "ppt-master";
};

TEST_F(BrokenConverter, ACrashingCheckerFailsWithItsOutputAndLeavesNoStaleReport) {
  script("svg_quality_checker.py", "import sys\nsys.stderr.write('Traceback: boom\\n')\nsys.exit(3)\n");
  // Plants a report of an earlier run that claims nothing is blocking. If it outlived the crash,
  // it could be taken for the result of this run.
  fs::write_file_creating_parents(deck / "validation/svg_quality_report.json",
                                  R"({"categories":{"blocking":{"count":0}}})");
  // The script's stderr ends up in the message, without its final newline, so the user sees the
  // cause and not just an exit code.
  EXPECT_EQ(error_of([&] { slides::run_quality_checker(slides::detect_python_runtime(), skill, deck, "svg_output"); }),
            "学术演示 SVG 质检执行失败: Traceback: boom");
  EXPECT_FALSE(path_exists(deck / "validation/svg_quality_report.json"));
}

TEST_F(BrokenConverter, AConverterThatWritesNothingFailsAndKeepsTheEarlierFile) {
  script("svg_quality_checker.py", "import sys\n");
  // Exits with 0 but writes no file, so the exit code alone would look like success. The failure
  // has to be noticed from the missing output.
  script("svg_to_pptx.py", "print('')\n");
  // With slide 2 mended, no blocking issue of the deck can be the reason why the export fails.
  write_slide(2, mended(std::string(kFlawed)));
  fs::write_file_creating_parents(deck / "output/deck.pptx", "earlier");
  EXPECT_EQ(error_of([&] { slides::export_with_converter(app.app(), root, "ppt-decks/talk", {}, skill); }),
            "编译原生 .pptx 失败：进程退出码 0");
  EXPECT_EQ(read_text(deck / "output/deck.pptx"), "earlier");
  // Besides the earlier deck, nothing may stay in the output folder, such as a half-written
  // temporary file.
  std::vector<std::string> left;
  for (const DirEntry& entry : list_dir(deck / "output")) left.push_back(entry.name);
  EXPECT_THAT(left, ElementsAre("deck.pptx"));
}

TEST_F(BrokenConverter, AHangingScriptIsKilledWithWhatItStarted) {
  const Path pid_file = temp.path() / "child.pid";
  // The script starts a child that would sleep for 300 seconds, writes down its process id and
  // then hangs as well. Killing only the script would leave that child running.
  script("hang.py", fmt::format("import subprocess, time\np = subprocess.Popen(['sleep', '300'])\n"
                                "open('{}', 'w').write(str(p.pid))\ntime.sleep(300)\n",
                                pid_file.native()));
  // Two seconds are the limit for the hanging script, but they also have to be enough for Python
  // to start and write the id, which is read below.
  const auto run = slides::run_script(slides::detect_python_runtime(), {(skill / "scripts/hang.py").native()},
                                      std::chrono::seconds(2));
  EXPECT_TRUE(run.result.timed_out);
  const int child = std::stoi(read_text(pid_file));
  // A killed process does not vanish at once, so it gets a moment before its state is read.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // Killed, and at most waiting to be reaped by whoever adopted it.
  const auto status = if_possible([&] { return read_text(fmt::format("/proc/{}/stat", child)); });
  // A missing stat file means that the process is gone. Otherwise the state follows the command
  // name in parentheses, and Z stands for a process that has ended but has not been reaped.
  EXPECT_TRUE(!status || contains(*status, ") Z ")) << *status;
}

}  // namespace
}  // namespace orvanta::test
