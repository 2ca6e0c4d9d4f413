/*
 * Checks the commands that read, write, move, delete and list a project's files, and the atomic
 * writer beneath them. Most tests send commands through a test app with an open project and
 * compare the exact error text or the files left on disk. Recurring rules are that nothing outside
 * the project changes, that a failed change leaves the old content, and that no temporary file
 * stays behind. Some tests lower limits of the whole process or run threads against each other, so
 * they restore the limits and stop the threads before they check the outcome.
 */
#include <gmock/gmock.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <future>

#include "base/walk.h"
#include "commands/fs/atomic_write.h"
#include "commands/fs/file_tree.h"
#include "platform/folders.h"
#include "support/checks.h"
#include "support/test_app.h"

namespace orvanta::test {
namespace {

using std::filesystem::create_symlink;

class Files : public testing::Test {
 protected:
  /// The error of each command that changes the disk, aimed at `path`.
  std::vector<std::string> try_every_change(const Path& path) {
    // Both renames need a source that exists, so that the refusal is about `path` and not about a
    // missing file.
    put_file(root / "movable");
    return {app.error("create_file", {{"path", path}}),
            app.error("create_directory", {{"path", path}}),
            app.error("write_file", {{"path", path}, {"content", "x"}}),
            app.error("write_binary_file", {{"path", path}, {"bytes", Bytes{"x"}}}),
            app.error("rename_path", {{"oldPath", "movable"}, {"newPath", path}}),
            app.error("rename_path", {{"oldPath", path}, {"newPath", "moved"}}),
            app.error("delete_path", {{"path", path}})};
  }

  // Maps each relative name to its content, with an empty string for anything that is not a
  // regular file. Two snapshots are equal when the names and bytes are equal, whatever order the
  // walk took.
  static std::map<std::string, std::string> snapshot(const Path& folder) {
    std::map<std::string, std::string> entries;
    walk(folder, [&](const WalkEntry& entry) {
      entries[entry.relative] = entry.kind == FileKind::file ? read_bytes(entry.path) : "";
      return WalkStep::proceed;
    });
    return entries;
  }

  TestApp app;
  Path root = app.open_project();
};

TEST(Project, MustBeAnExistingFolderAndOpensBothScopes) {
  TestApp app;
  const Path file = put_file(app.home() / "real/a.tex");
  EXPECT_EQ(app.error("read_file", {{"path", file}}), "No project open");
  EXPECT_EQ(app.error("set_project_path", {{"path", file}}), "Project path must be a directory");
  EXPECT_EQ(app.error("set_project_path", {{"path", "/no/such"}}),
            "Invalid project path: No such file or directory (os error 2)");

  // The project is opened through a link, yet files are allowed under the real folder, so the
  // scopes hold the resolved path.
  create_symlink("real", app.home() / "link");
  app.call("set_project_path", {{"path", app.home() / "link"}});
  for (PathScope* scope : {&app.app().fs_scope(), &app.app().asset_scope()}) {
    EXPECT_TRUE(scope->allows(file));
    // real2 begins with the same letters as real. The comparison therefore has to go by whole path
    // components and not by text prefix.
    EXPECT_FALSE(scope->allows(app.home() / "real2/a.tex"));
    EXPECT_FALSE(scope->allows(app.home() / "real/../secret"));
  }
}

TEST(Project, RefusesTheFoldersThatAResearchProjectMayNotUse) {
  TestApp app;
  put_file(app.home() / ".ssh/id_rsa", "secret");
  for (const Path& folder : {Path("/"), Path("/etc"), app.home(), app.home() / ".ssh", app.home().parent_path()}) {
    EXPECT_EQ(app.error("set_project_path", {{"path", folder}}), "拒绝使用系统敏感目录作为研究项目工作区") << folder;
  }
  // The folder is created first, because a missing one would be refused with "Invalid project
  // path" before its role mattered.
  create_dirs(app_config_dir());
  EXPECT_EQ(app.error("set_project_path", {{"path", app_config_dir()}}), "拒绝使用应用配置目录作为研究项目工作区");
  // A refused folder must leave no trace: no project is open afterwards, and the file scope has
  // not been widened.
  EXPECT_EQ(app.error("read_file", {{"path", app.home() / ".ssh/id_rsa"}}), "No project open");
  EXPECT_FALSE(app.app().fs_scope().allows(app.home() / ".ssh/id_rsa"));
}

TEST_F(Files, ContentSurvivesWritingMovingAndReading) {
  // The byte order mark and the CRLF have to come back unchanged, so neither reading nor writing
  // may normalise text.
  const std::string text = "\uFEFF论文\r\n";
  // The length 2 is given because the literal starts with a NUL, at which a plain C string would
  // end.
  const Bytes bytes{std::string("\0\xFF", 2) + std::string(5000, 'x')};
  // The folders a and a/b do not exist yet, and writing creates them. The encoding name is
  // accepted in spite of its blanks, its capitals and the missing hyphen.
  app.call("write_file", {{"path", "a/b/章 1.tex"}, {"content", text}, {"encoding", " UTF8 "}});
  app.call("write_binary_file", {{"path", root / "a/data.bin"}, {"bytes", bytes}});
  app.call("rename_path", {{"oldPath", "a"}, {"newPath", "c"}});
  EXPECT_EQ(app.call("read_file", {{"path", "c/b/章 1.tex"}}), text);
  // A ".." is fine here because every part of the path exists and the result stays inside the
  // project.
  EXPECT_EQ(app.call("read_binary_file", {{"path", "c/b/../data.bin"}}), bytes);

  app.call("delete_path", {{"path", "c"}});
  EXPECT_TRUE(list_dir(root).empty());
}

TEST_F(Files, RefusalsNameThePathAsItWasSent) {
  put_file(root / "a.tex", "kept");
  put_file(root / "latin1.txt", "caf\xE9");
  // Opening a pipe for reading waits for a writer, so a command that did not check the file type
  // first would hang this test.
  mkfifo((root / "pipe").c_str(), 0600);
  // Some rows also fix the order of checks: with both a bad path and a bad encoding, the encoding
  // is reported. The NUL row gives the length 7 so that the string does not end at the NUL. A
  // rename into a missing folder fails, whereas write_file would create that folder.
  const std::tuple<const char*, Args, const char*> cases[] = {
      {"create_file", {{"path", "./a.tex"}}, "File already exists: ./a.tex"},
      {"create_file",
       {{"path", "../x"}, {"encoding", " GBK "}},
       "Unsupported encoding 'GBK'. Only UTF-8 is supported for text files."},
      {"create_directory", {{"path", "a.tex"}}, "Directory already exists: a.tex"},
      {"read_file", {{"path", "."}}, "Cannot read directory as file"},
      {"read_file", {{"path", "latin1.txt"}}, "stream did not contain valid UTF-8"},
      {"read_file", {{"path", "pipe"}}, "not a regular file"},
      {"read_file", {{"path", " "}}, "Invalid path: path cannot be empty"},
      {"read_file", {{"path", std::string("a.tex\0x", 7)}}, "Invalid path: NUL byte is not allowed"},
      {"read_file", {{"path", "a.tex/below"}}, "Invalid path: ancestor is not a directory"},
      {"read_file",
       {{"path", "new/../a.tex"}},
       "Access denied: path traversal '..' is not allowed in non-existent path"},
      {"rename_path", {{"oldPath", root}, {"newPath", "x"}}, "Access denied: cannot rename project root"},
      {"rename_path", {{"oldPath", "gone"}, {"newPath", "x"}}, "Path not found: gone"},
      {"rename_path", {{"oldPath", "latin1.txt"}, {"newPath", "a.tex"}}, "Path already exists: a.tex"},
      {"rename_path", {{"oldPath", "a.tex"}, {"newPath", "no/a.tex"}}, "No such file or directory (os error 2)"},
      {"delete_path", {{"path", "./"}}, "Access denied: cannot delete project root"},
      {"delete_path", {{"path", "gone"}}, "Path not found: gone"},
      {"get_file_tree", {{"dir", "a.tex"}}, "Directory not found: a.tex"},
      {"watch_directory", {{"path", "gone"}}, "Directory not found: gone"},
  };
  for (const auto& [command, args, message] : cases) EXPECT_EQ(app.error(command, args), message) << command;
  EXPECT_EQ(read_text(root / "a.tex"), "kept");
}

TEST_F(Files, NothingOutsideTheProjectChangesWhereverLinksPoint) {
  const Path outside = app.home() / "project2";
  put_file(outside / "secret", "kept");
  create_symlink(outside, root / "folder-link");
  create_symlink(outside / "secret", root / "file-link");
  // This link points to a file that does not exist yet. Writing through it would create the file
  // outside the project, so a check limited to existing targets would miss it.
  create_symlink(outside / "not-yet", root / "dangling");
  const auto before = snapshot(outside);

  // The paths lead outside in different ways: directly, by "..", through a folder link, through
  // that link to folders that do not exist, and below a dangling link.
  for (const Path& path : {outside / "secret", Path("../project2/new"), Path("folder-link/secret"),
                           Path("folder-link/a/b"), Path("dangling/below")}) {
    EXPECT_THAT(try_every_change(path), testing::Each(testing::StartsWith("Access denied: "))) << path;
  }
  for (const std::string link : {"folder-link", "file-link", "dangling"}) {
    EXPECT_THAT(app.error("write_file", {{"path", link}, {"content", "x"}}), testing::StartsWith("Access denied: "));
    EXPECT_THAT(app.error("read_file", {{"path", link}}), testing::StartsWith("Access denied: "));
    // Content behind the link is out of reach, but the link itself belongs to the project and may
    // be moved and deleted. The slash after "renamed" must not turn the deletion towards the
    // folder it points to, which the snapshot would show.
    app.call("rename_path", {{"oldPath", link}, {"newPath", "renamed"}});
    app.call("delete_path", {{"path", "renamed/"}});
    EXPECT_FALSE(is_link(root / link) || is_link(root / "renamed"));
  }
  EXPECT_EQ(snapshot(outside), before);
}

TEST_F(Files, ALinkInsideIsWrittenThroughButMovedAsALink) {
  const Path target = put_file(root / "target.tex");
  create_symlink(target, root / "link.tex");
  // A replacement by rename that did not resolve the link first would put a plain file in its
  // place and leave the target unchanged.
  app.call("write_file", {{"path", "link.tex"}, {"content", "new"}});
  app.call("rename_path", {{"oldPath", "link.tex"}, {"newPath", "moved.tex"}});
  EXPECT_EQ(read_text(target), "new");
  EXPECT_TRUE(is_link(root / "moved.tex"));
}

TEST_F(Files, TheVersionStoreCanOnlyBeRead) {
  put_file(root / "a/.Orvanta-Paper-Versions/v1/main.tex", "old");
  create_symlink("a/.Orvanta-Paper-Versions/v1", root / "shortcut");
  // The path does not mention the version folder, so the rule has to be applied to the resolved
  // location. Reading through the same link still works.
  EXPECT_THAT(try_every_change("shortcut/main.tex"), testing::Each("历史论文版本为只读文件"));
  EXPECT_EQ(app.call("read_file", {{"path", "shortcut/main.tex"}}), "old");
}

TEST_F(Files, AReaderNeverSeesAPartialSaveAndTheModeSurvives) {
  // The versions differ in letter and length, so a mixed, cut or empty file matches neither of
  // them.
  const std::string versions[] = {std::string(300'000, 'a'), std::string(100'000, 'b')};
  const Path file = put_file(root / "run.sh", versions[0]);
  // A save puts a new file in place of the old one, so the mode has to be carried over. 0770 is
  // unlikely to arise by default.
  set_mode(file, 0770);
  // Reads the file directly and not through a command, as another program would. The thread is
  // stopped and joined at the end of the test by its destructor.
  std::jthread reader([&](const std::stop_token& stop) {
    while (!stop.stop_requested()) {
      const std::string seen = read_bytes(file);
      ASSERT_TRUE(seen == versions[0] || seen == versions[1]) << seen.size();
    }
  });
  std::vector<std::future<Json>> saves;
  // All saves are started before any is awaited, so they can overlap with each other as well as
  // with the reader.
  for (int i = 0; i < 40; ++i) saves.push_back(app.start("write_file", {{"path", file}, {"content", versions[i % 2]}}));
  for (auto& save : saves) save.get();
  EXPECT_EQ(file_info(file).mode, 0770);
  // The script is the one entry left, so 40 saves have cleared away their temporary files.
  EXPECT_EQ(list_dir(root).size(), 1);
}

TEST_F(Files, ASaveThatRunsOutOfRoomKeepsTheOldContent) {
  put_file(root / "a.tex", "old");
  rlimit usual{};
  getrlimit(RLIMIT_FSIZE, &usual);
  // The soft limit alone is lowered to 100 bytes. The hard limit stays, so that the usual value
  // can be set again afterwards.
  const rlimit tiny{100, usual.rlim_max};
  // Going over the limit raises SIGXFSZ, which ends the process by default. When it is ignored,
  // the write fails with EFBIG, error 27.
  std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &tiny);
  const std::string error = app.error("write_file", {{"path", "a.tex"}, {"content", std::string(1000, 'x')}});
  // Restored before the checks, since the limit holds for the whole process and would also hit a
  // test report written to a file.
  setrlimit(RLIMIT_FSIZE, &usual);

  EXPECT_EQ(error, "Failed writing temporary file: File too large (os error 27)");
  EXPECT_THAT(snapshot(root), testing::ElementsAre(testing::Pair("a.tex", "old")));
}

TEST(AtomicWrite, FilesThatBelongTogetherAreReplacedAllOrNone) {
  const TempDir temp;
  put_file(temp.path() / "a.svg", "old svg");
  // A folder at the second target makes that replacement impossible, so the first file must stay
  // as it was although nothing is wrong with it.
  create_dirs(temp.path() / "b.pdf");
  const std::pair<Path, std::string_view> files[] = {{temp.path() / "a.svg", "new svg"},
                                                     {temp.path() / "b.pdf", "pdf"}};
  EXPECT_THAT(error_of([&] { fs::write_files_atomic(files); }), testing::HasSubstr("Target path is a directory"));
  EXPECT_EQ(read_bytes(temp.path() / "a.svg"), "old svg");
  // The two entries are the old a.svg and the folder b.pdf.
  EXPECT_EQ(list_dir(temp.path()).size(), 2u) << "no temporary file is left";

  remove_tree(temp.path() / "b.pdf");
  fs::write_files_atomic(files);
  EXPECT_EQ(read_bytes(temp.path() / "a.svg"), "new svg");
  EXPECT_EQ(read_bytes(temp.path() / "b.pdf"), "pdf");
}

TEST(AtomicWrite, LeavesNoTemporaryFileWhenItsFolderIsMovedMeanwhile) {
  const TempDir temp;
  const Path folders[] = {temp.path() / "a", temp.path() / "b"};
  create_dirs(folders[0]);
  std::jthread mover([&](const std::stop_token& stop) {
    // Even rounds move a to b and odd rounds move it back, so the folder keeps vanishing from
    // under the writer.
    for (int moves = 0; !stop.stop_requested(); ++moves) rename_replacing(folders[moves % 2], folders[1 - moves % 2]);
  });
  // A write may fail because the folder is away at that moment, which is accepted. What counts is
  // that neither outcome leaves a temporary file.
  for (int i = 0; i < 200; ++i) if_possible([&] { fs::write_file_atomic(folders[0] / "x.tex", "x"); });
  // Assigning an empty thread stops the mover and waits for it, so the walk below sees a tree that
  // no longer changes.
  mover = {};
  walk(temp.path(), [](const WalkEntry& entry) {
    EXPECT_FALSE(entry.name.starts_with(".nerith_tmp_")) << entry.relative;
    return WalkStep::proceed;
  });
}

TEST_F(Files, TheTreeListsFoldersFirstAndLeavesOutLinksAndToolOutput) {
  // "out" and node_modules have to be missing from the result. The byte FF is not valid UTF-8 and
  // is shown as the replacement character U+FFFD.
  for (const char* name : {"b", "A", "bad\xFF", "out", "z/Build/x", "z/node_modules/y"}) put_file(root / "sub" / name);
  create_dirs(root / "sub/empty");
  create_symlink("z", root / "sub/link");
  // Paths are relative to the requested folder, so they begin below "sub". Folders come before
  // files, an empty folder still has its children list, and the link to z is left out.
  EXPECT_EQ(app.call("get_file_tree", {{"dir", "sub"}}), R"([
    {"name": "empty", "path": "empty", "type": "directory", "children": []},
    {"name": "z", "path": "z", "type": "directory", "children": [
      {"name": "Build", "path": "z/Build", "type": "directory", "children": [
        {"name": "x", "path": "z/Build/x", "type": "file"}]}]},
    {"name": "A", "path": "A", "type": "file"},
    {"name": "b", "path": "b", "type": "file"},
    {"name": "bad\ufffd", "path": "bad\ufffd", "type": "file"}])"_json);
}

TEST_F(Files, ATreeThatCannotBeReadIsAnErrorAndNotAnEmptyProject) {
  put_file(root / "a.tex");
  rlimit usual{};
  getrlimit(RLIMIT_NOFILE, &usual);
  // With a soft limit of 0 no new file or folder can be opened, while descriptors that are already
  // open keep working.
  const rlimit none{0, usual.rlim_max};
  auto listing = std::async([&] {
    setrlimit(RLIMIT_NOFILE, &none);
    // The limit counts for the whole process, so it is lifted as soon as the listing ends, however
    // it ends, and before the result is looked at.
    const ScopeExit restore([&] { setrlimit(RLIMIT_NOFILE, &usual); });
    return if_possible([&] { return fs::get_file_tree(app.app().state<fs::ProjectState>(), "."); });
  });
  EXPECT_FALSE(listing.get().has_value());
  // The same folder can be listed once the limit is back, so the failure above came from the limit
  // and not from the project.
  EXPECT_EQ(app.call("get_file_tree", {{"dir", "."}})[0]["name"], "a.tex");
}

}  // namespace
}  // namespace orvanta::test
