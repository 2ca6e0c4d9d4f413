#include <gmock/gmock.h>

#include "base/files.h"
#include "base/guarded.h"
#include "support/papers.h"
#include "support/test_app.h"

namespace orvanta::test {
namespace {

using namespace testing;

class DocxFiles : public Test {
 protected:
  Json stat(const std::string& path) { return app.call("office_stat_docx", {{"filePath", path}}); }
  std::string open_error(const std::string& path) {
    return app.error("office_open_external_docx", {{"filePath", path}});
  }

  TestApp app;
  Path folder = app.home();
};

TEST_F(DocxFiles, OnlyAnExistingDocxFileCounts) {
  const Path report = put_file(folder / "report.DOCX", "12345");
  put_file(folder / "old.doc", "x");
  put_file(folder / ".docx", "x");
  create_dirs(folder / "x.docx");
  std::filesystem::create_symlink(report, folder / "link.docx");

  // The blanks and line break around the path must be trimmed, and the ending is compared without
  // regard to case, as `report.DOCX` counts.
  const Json found = stat("  " + report.native() + "\n");
  EXPECT_EQ(found["exists"], true);
  EXPECT_EQ(found["size"], 5);
  EXPECT_NEAR(found["modified_ms"].get<int64_t>(), now_unix_millis(), 60'000);
  EXPECT_EQ(stat(folder / "link.docx")["size"], 5);
  // A wrong ending, a bare `.docx` with no stem, a folder, an absent file and an empty path give
  // the same answer, never an error.
  for (const Path& missing : {folder / "old.doc", folder / ".docx", folder / "x.docx", folder / "none.docx", Path()}) {
    EXPECT_EQ(stat(missing), R"({"exists": false, "size": 0, "modified_ms": 0})"_json) << missing;
  }
}

TEST_F(DocxFiles, OpeningRefusesWhatIsNoDocxFile) {
  put_file(folder / "a.txt");
  create_dirs(folder / "dir.docx");
  EXPECT_EQ(open_error(" \t"), "文件路径为空");
  // This file exists, so the refusal rests on its ending alone.
  EXPECT_EQ(open_error(folder / "a.txt"), "仅支持在外部办公软件中打开 .docx 文档");
  EXPECT_EQ(open_error(folder / "notes.docx"), fmt::format("找不到文件: {}", folder / "notes.docx"));
  EXPECT_EQ(open_error(folder / "dir.docx"), "目标路径不是有效文件");
}

TEST_F(DocxFiles, TheDesktopOpensTheAbsolutePathAndIsNotWaitedFor) {
  const StandInPrograms programs;
  const Path log = folder / "opened.txt";
  // The arguments go to a `.part` file that is then renamed, so the log appears only when
  // complete. The sleep of 3 s outlasts the 2 s limit below, so a core that waited for the program
  // would fail.
  programs.add("xdg-open", fmt::format("printf '%s\\n' \"$@\" > {}.part; mv {}.part {}; sleep 3", log, log, log));
  put_file(folder / "paper.docx");
  const Path previous = std::filesystem::current_path();
  // The working folder belongs to the whole process, so it must be put back even when an assertion
  // leaves the test early.
  std::filesystem::current_path(folder);
  const ScopeExit back([&] { std::filesystem::current_path(previous); });

  const Clock::time_point start = Clock::now();
  EXPECT_EQ(app.call("office_open_external_docx", {{"filePath", " paper.docx "}}), nullptr);
  EXPECT_LT(elapsed_since(start), 2s);
  ASSERT_TRUE(eventually([&] { return is_file(log); }));
  // The script prints one line for each argument, so this also proves that there was only one.
  EXPECT_EQ(read_bytes(log), (folder / "paper.docx").native() + "\n");

  const ScopedEnv no_programs("PATH", "/nonexistent");
  EXPECT_THAT(open_error(folder / "paper.docx"), StartsWith("无法调用本机默认 Word 应用打开文件: "));
}

}  // namespace
}  // namespace orvanta::test
