#include <gmock/gmock.h>

#include "base/text.h"
#include "support/papers.h"
#include "support/test_app.h"

namespace orvanta::test {
namespace {

using namespace testing;

class Synctex : public Test {
 protected:
  static Args view(std::string_view source, int line) {
    return {{"texPath", source}, {"line", line}, {"col", 0}, {"pdfPath", "main.pdf"}};
  }
  static Args edit(int page, double x, double y) {
    return {{"pdfPath", "main.pdf"}, {"page", page}, {"x", x}, {"y", y}};
  }

  TestApp app;
  Path root = app.open_project("我的 论文");
};

TEST_F(Synctex, BothWaysThroughAnIncludedFileAgreeWithTheProgram) {
  put_sample_paper(root);
  app.call("latex_compile",
           {{"directory", "."}, {"compiler", "pdflatex"}, {"mainFile", "main.tex"}, {"args", Texts{}}});
  const Path chapter = root / "chapters/method.tex";
  const std::string forward =
      output_of("synctex", {"view", "-i", fmt::format("4:0:{}", chapter), "-o", "main.pdf"}, root);
  const ScopedEnv users_editor("SYNCTEX_EDITOR", "true");

  const Json place = app.call("latex_synctex_view", view("chapters/method.tex", 4));
  const auto at = [&](const char* key) { return place[key].as_double().value(); };
  EXPECT_EQ(place["page"], 2);
  EXPECT_THAT(forward, HasSubstr(fmt::format("Page:2\nx:{:f}\ny:{:f}\nh:{:f}\nv:{:f}\nW:{:f}\nH:{:f}\n", at("x"),
                                             at("y"), at("h"), at("v"), at("width"), at("height"))));
  EXPECT_EQ(app.call("latex_synctex_edit", edit(2, at("x"), at("y"))),
            Json::object({{"file", chapter}, {"line", 4}, {"column", 0}}));

  put_file(root / "unused.tex");
  EXPECT_THAT(app.error("latex_synctex_view", view("unused.tex", 1)), StartsWith("SYNCTEX_NO_LOCATION: "));
}

TEST_F(Synctex, CoordinatesBelongToTheReportedPage) {
  const StandInPrograms programs;
  programs.add("synctex", R"(printf 'Page:3\nx:1\ny:700.5\nPage:4\nx:2\ny:80\nW:9\n')");
  put_files(root, {{"main.tex", ""}, {"main.pdf", ""}, {"main.synctex", ""}});
  EXPECT_EQ(app.call("latex_synctex_view", view("main.tex", 1)),
            R"({"page":3,"x":1.0,"y":700.5,"h":0.0,"v":0.0,"width":0.0,"height":0.0})"_json);
}

TEST_F(Synctex, SaysWhatIsMissingInOrder) {
  const auto forward = [&] { return app.error("latex_synctex_view", view("main.tex", 0)); };
  const auto inverse = [&] { return app.error("latex_synctex_edit", edit(2, 72, 1e-7)); };
  EXPECT_EQ(app.error("latex_synctex_view", view("../a.tex", 1)), "Access denied: path is outside allowed directory");
  EXPECT_EQ(forward(), "TeX file does not exist");
  put_file(root / "main.tex");
  EXPECT_EQ(forward(), "PDF file does not exist");
  put_file(root / "main.pdf");
  EXPECT_THAT(inverse(), AllOf(StartsWith("SYNCTEX_FILE_MISSING: "), HasSubstr("预编译 PDF")));
  put_file(root / "main.synctex.gz");

  const StandInPrograms programs;
  programs.add("synctex", "echo \"$3\" >&2; exit 1");
  EXPECT_EQ(forward(), fmt::format("synctex view failed: 1:0:{}/main.tex", root));
  EXPECT_EQ(inverse(), fmt::format("synctex edit failed: 2:72:0.0000001:{}/main.pdf", root));
  programs.add("synctex", "echo 'No SyncTeX available for main.pdf' >&2; exit 1");
  EXPECT_THAT(inverse(), AllOf(StartsWith("SYNCTEX_FILE_MISSING: "), Not(HasSubstr("预编译"))));

  const ScopedEnv no_programs("PATH", "/nonexistent");
  EXPECT_THAT(forward(), AllOf(StartsWith("SYNCTEX_NOT_INSTALLED: "), HasSubstr("source-to-PDF")));
}

}  // namespace
}  // namespace orvanta::test
