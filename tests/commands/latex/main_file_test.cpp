#include "commands/latex/main_file.h"

#include <gmock/gmock.h>

#include "support/papers.h"
#include "support/test_app.h"

namespace orvanta::test {
namespace {

using namespace latex;

class MainFile : public testing::Test {
 protected:
  std::string resolved(const std::optional<std::string>& preferred = {}) {
    const auto file = resolve_main_tex_file(root, preferred);
    return file ? relative_to(*file, root)->native() : "(none)";
  }

  void age(const Path& file, std::chrono::hours hours) {
    std::filesystem::last_write_time(root / file, std::filesystem::file_time_type::clock::now() - hours);
  }

  TestApp app;
  Path root = app.open_project();
};

TEST_F(MainFile, NamesAreCheckedInOrder) {
  EXPECT_EQ(validate_tex_file_name(root, " ./sections\\INTRO.TEX "), root / "sections/INTRO.TEX");
  const std::pair<std::string, std::string> cases[] = {
      {" ", "filename cannot be empty"},
      {"&fmt.tex", "filename cannot start with '-', '&', or '\\'"},
      {"/etc/a.tex", "path must be relative to project directory"},
      {"C:\\a.tex", "path must be relative to project directory"},
      {"C:a.tex", "path traversal is not allowed"},
      {"a/../b.tex", "path traversal is not allowed"},
      {"notes.txt", "main_file must have a .tex extension"},
  };
  for (const auto& [name, error] : cases) {
    EXPECT_EQ(error_of([&, name = name] { validate_tex_file_name(root, name); }), "Invalid TeX file: " + error);
  }
}

TEST_F(MainFile, EachNewFileOutranksTheOnesBefore) {
  put_files(root, {{".hidden/a.tex", article("")}, {"a/b/c/deep.tex", article("")}});
  EXPECT_EQ(resolved(), "(none)");
  const std::pair<std::string, std::string> rising[] = {
      {"notes.tex", ""}, {"a/b/z.tex", article("")}, {"b.tex", article("")},     {"Z.TEX", article("")},
      {"paper.tex", ""}, {"main.tex", ""},           {"manuscript/main.tex", ""}};
  for (const auto& [name, text] : rising) {
    put_file(root / name, text);
    EXPECT_EQ(resolved(" "), name);
  }
  put_file(root / kTemplateSelectionFile, R"({"main_file": "notes.tex", "other": 1})");
  EXPECT_EQ(resolved(), "notes.tex");
  EXPECT_EQ(resolved("a\\b\\z.tex"), "a/b/z.tex");
  EXPECT_EQ(error_of([&] { resolved("a\\gone.tex"); }), "TeX 主文件不存在: a\\gone.tex");

  for (const char* damaged : {R"({"main_file": "gone.tex"})", R"({"main_file": "b.tex", "compiler": "latexmk"})",
                              R"({"main_file": "b.tex", "main_file": "b.tex"})", "{"}) {
    put_file(root / kTemplateSelectionFile, damaged);
    EXPECT_EQ(resolved(), "manuscript/main.tex") << damaged;
  }
}

TEST_F(MainFile, ASelectionHoldsUntilTheSessionsFileIsEditedOrCompiled) {
  put_files(root, {{"a/session.tex", ""}, {"chosen.tex", ""}});
  const auto winner = [&] { return resolve_paper_template_selection(root, " a\\session.tex"); };
  age("a/session.tex", 3h);
  EXPECT_EQ(winner(), "a/session.tex");
  EXPECT_EQ(resolve_paper_template_selection(root, "gone.tex"), std::nullopt);

  age(put_file(root / kTemplateSelectionFile, R"({"main_file": "chosen.tex"})"), 2h);
  EXPECT_EQ(winner(), std::nullopt);
  put_file(root / "a/session.pdf");
  EXPECT_EQ(winner(), "a/session.tex");
  age("a/session.pdf", 3h);
  age("a/session.tex", 1h);
  EXPECT_EQ(winner(), "a/session.tex");
}

TEST_F(MainFile, TheEditorPicksAClearWinnerAndLeavesACloseCallToTheUser) {
  const std::string whole = article("");
  const std::pair<FileTexts, std::string_view> cases[] = {
      {{{"MAIN.TEX", whole}, {"sub/a.tex", whole}}, R"([null,[],"none",true])"},
      {{{"a.tex", ""}}, R"(["a.tex",["a.tex"],"single_file",false])"},
      {{{"a.tex", ""}, {"set.tex", ""}}, R"(["set.tex",["set.tex"],"configured",false])"},
      {{{"notes.tex", whole}, {"paper.tex", whole}},
       R"(["paper.tex",["notes.tex","paper.tex"],"auto_detected",false])"},
      {{{"a.tex", ""}, {"main.tex", whole}, {"paper.tex", whole}},
       R"([null,["main.tex","paper.tex","a.tex"],"ambiguous",true])"},
      {{{"a.tex", whole + "\xFF"}, {"main.tex", ""}}, R"([null,["main.tex","a.tex"],"ambiguous",true])"},
      {{{"Chapter1.tex", whole}, {"report.tex", whole}},
       R"(["report.tex",["Chapter1.tex","report.tex"],"auto_detected",false])"},
  };
  for (const auto& [files, expected] : cases) {
    const TempDir folder(root, "case");
    put_files(folder.path(), files);
    const Json found =
        app.call("latex_detect_main_file", {{"directory", folder.path()}, {"configuredMainFile", " set.tex"}});
    EXPECT_EQ(
        Json::array({found["main_file"], found["tex_files"], found["detection_method"], found["needs_user_input"]})
            .dump(),
        expected);
  }
}

TEST_F(MainFile, CleaningRemovesOnlyThatFilesOwnByProducts) {
  for (const char* name : {"a.tex", "a.aux", "a.fdb_latexmk", "a.pdf", "a.synctex.gz", "a.toc/kept", "b.aux"}) {
    put_file(root / "ch" / name);
  }
  std::filesystem::create_symlink("b.aux", root / "ch/a.log");
  const auto clean = [&](const char* file) {
    return app.error("latex_clean_aux_files", {{"directory", "."}, {"mainFile", file}});
  };
  EXPECT_EQ(clean("ch/a.tex"), "(no error)");
  EXPECT_EQ(files_in(root / "ch"), (Texts{"a.log", "a.pdf", "a.synctex.gz", "a.tex", "a.toc/kept", "b.aux"}));

  EXPECT_EQ(clean("-a"), "Invalid TeX filename");
  EXPECT_EQ(clean("ch\\..\\..\\a"), "Invalid TeX filename: path traversal is not allowed");
  EXPECT_EQ(clean(".orvanta-paper-versions/1/content/main.tex"), "历史论文版本为只读文件");
}

}  // namespace
}  // namespace orvanta::test
