// Creating a repository, staging, history, and above all discarding, which deletes the user's files.
#include "commands/git/repository.h"
#include "support/stand_in_internet.h"

namespace orvanta::test {
namespace {

using testing::HasSubstr;

TEST_F(Repository, InitWritesAnIgnoreFileOnce) {
  // No host is served yet, so the first init cannot download an ignore file and has to fall back
  // on its own.
  StandInInternet internet;
  // The fixture has already run git init in its own project, so a new one is opened to start
  // without a repository.
  root = app.open_project("offline");
  EXPECT_EQ(call("git_status"), R"({"branch":"","remote":null,"ahead":0,"behind":0,"hasUpstream":false,)"
                                R"("hasCommits":false,"changes":[],"isRepo":false})"_json);
  call("git_init");
  // check-ignore prints only the paths that are ignored, so the source and the PDF must be missing
  // from its output.
  EXPECT_EQ(git({"check-ignore", "main.aux", "main.tex", "main.pdf"}), "main.aux");
  EXPECT_EQ(call("git_status")["branch"], Json("main"));
  EXPECT_EQ(call("git_log"), Json::array());
  EXPECT_EQ(call("git_graph"), Json::array());

  // The reply is the requested path itself, which lets the test see both that a download was used
  // and which file was asked for. The second init must leave the first project's file as it is,
  // still 1882 bytes long.
  internet.serve("raw.githubusercontent.com", [](auto& request, auto& response) { response.body = request.path; });
  call("git_init");
  EXPECT_EQ(read_text(root / ".gitignore").size(), 1882);
  root = app.open_project("online");
  EXPECT_THAT(error("git_log"), HasSubstr("not a git repository"));
  call("git_init");
  EXPECT_EQ(read_text(root / ".gitignore"), "/github/gitignore/main/TeX.gitignore");
}

TEST_F(Repository, StagesCommitsAndReports) {
  put_file(root / "第一章 引言.tex", "一\n");
  put_file(root / "figures/a.png");
  call("git_add", {{"files", Json::array({"."})}});
  // There is no commit yet, so unstaging cannot rely on HEAD. Afterwards the folder is listed as a
  // single untracked entry.
  call("git_unstage", {{"files", Json::array({"figures"})}});
  EXPECT_EQ(call("git_status")["changes"], R"([{"path":"第一章 引言.tex","status":"added","staged":true},
                                               {"path":"figures/","status":"untracked","staged":false}])"_json);
  EXPECT_THAT(call("git_diff", {{"staged", true}}).text(), HasSubstr("+一\n"));

  // The message starts like an option and must still be stored word for word, as the log shows
  // further down.
  const Json hash = call("git_commit", {{"message", "--amend 初稿 ---"}});
  EXPECT_EQ(hash.text(), git({"rev-parse", "--short", "HEAD"}));
  EXPECT_THAT(error("git_commit", {{"message", "again"}}), HasSubstr("nothing added to commit"));

  commit_in(root, {"a.tex", "b.tex"});
  const Json log = call("git_log");
  ASSERT_EQ(log.items().size(), 2);
  EXPECT_EQ(log[1]["message"].text(), "--amend 初稿 ---");
  EXPECT_EQ(log[1]["author"].text(), "李华");
  EXPECT_EQ(log[1]["shortHash"], hash);
  // A negative limit is raised to one entry; it neither fails nor lifts the limit, which would
  // return both commits.
  EXPECT_EQ(call("git_log", {{"limit", -5}}).items().size(), 1);
  EXPECT_THAT(call("git_graph")[0].text(), testing::EndsWith("(HEAD -> main) old"));

  // The byte 0xFF is never valid in UTF-8, so the diff has to show the replacement character
  // U+FFFD in its place.
  put_file(root / "a.tex", "\xFF");
  git({"mv", "b.tex", "c.tex"});
  remove_tree(root / "figures");
  EXPECT_EQ(call("git_status")["changes"], R"([{"path":"a.tex","status":"modified","staged":false},
                                               {"path":"b.tex -> c.tex","status":"renamed","staged":true},
                                               {"path":"figures/a.png","status":"deleted","staged":false}])"_json);
  EXPECT_THAT(call("git_diff", {{"file", "a.tex"}, {"staged", false}}).text(),
              testing::AllOf(HasSubstr("+\uFFFD"), testing::Not(HasSubstr("figures"))));
}

TEST_F(Repository, ListedNamesCanBeStagedAsTheyAre) {
  commit_in(root, {"old draft.tex"});
  git({"mv", "old draft.tex", "new draft.tex"});
  // Git puts names with a tab, a backslash or a quote in quotation marks and escapes them in its
  // normal output. Status must undo that, or the listed names could not be handed back to git_add.
  const std::vector<std::string> names = {"a\tb.tex", "back\\slash.tex", "say \"hi\""};
  for (const std::string& name : names) put_file(root / name);

  const Json changes = call("git_status")["changes"];
  std::vector<std::string> listed;
  for (const Json& change : changes.items()) listed.push_back(change["path"].text());
  ASSERT_THAT(listed, testing::ElementsAre("old draft.tex -> new draft.tex", names[0], names[1], names[2]));
  call("git_add", {{"files", names}});
  // This lists untracked files, so an empty result means that all three names were staged.
  EXPECT_EQ(git({"ls-files", "--others"}), "");
}

TEST_F(Repository, DiscardTouchesOnlyWhatWasNamed) {
  // Read as a pattern, f[1].tex would match f1.tex, so discarding the former must leave the latter
  // modified. In the same way " a.txt" must not be trimmed to a.txt, and "*" must mean just the
  // file of that name.
  commit_in(root, {"a.txt", "f1.tex", "f[1].tex", "mixed/kept.tex", "gone/deep.tex"});
  const Path outside = put_file(app.home() / "outside/file");
  for (auto file : {"a.txt", " a.txt", "f1.tex", "f[1].tex", "mixed/new.tex", "new/1", "new/2", "*"}) {
    put_file(root / file, "new");
  }
  // Discarding the link must remove the link alone and leave the folder it points to untouched.
  std::filesystem::create_symlink(outside.parent_path(), root / "link");
  remove_tree(root / "gone");

  for (auto file : {" a.txt", "f[1].tex", "mixed", "new/1", "link", "gone/deep.tex", "*"}) {
    call("git_discard_file", {{"file", file}});
  }
  // What remains is exactly what was not named: a.txt, f1.tex and new/2. The blank before the
  // first M is missing because git_in trims the output, and -uall lists new/2 rather than its
  // folder.
  EXPECT_EQ(git({"status", "--porcelain", "-uall"}), "M a.txt\n M f1.tex\n?? new/2");
  EXPECT_TRUE(path_exists(outside));

  call("git_discard_file", {{"file", "new/"}});
  EXPECT_FALSE(path_exists(root / "new"));
  put_file(root / "mixed/inner.tex");
  // Here dir is a subfolder of the repository, and the file name is taken relative to it, not to
  // the repository's root.
  app.call("git_discard_file", {{"dir", "mixed"}, {"file", "inner.tex"}});
  EXPECT_FALSE(path_exists(root / "mixed/inner.tex"));

  put_file(root / "more/new.tex");
  // Discarding everything must also delete untracked files such as more/new.tex, as well as
  // restore the changed ones.
  call("git_discard_all");
  EXPECT_EQ(git({"status", "--porcelain"}), "");
}

TEST_F(Repository, FileArgumentsStayInsideAndAreNoOptions) {
  // Every entry goes through staging, diff and discard alike. Blanks are trimmed before the dash
  // check, so " --all" is caught too, and "./" is refused because it names the whole repository.
  const std::pair<const char*, const char*> cases[] = {
      {" ", "cannot be empty"},      {" --all", "cannot start with '-'"}, {"/etc/passwd", "must be relative"},
      {"C:\\a", "must be relative"}, {"../.gitconfig", "Access denied"},  {"./", "root"},
  };
  for (const auto& [file, reason] : cases) {
    EXPECT_THAT(error("git_add", {{"files", Json::array({file})}}), HasSubstr(reason)) << file;
    EXPECT_THAT(error("git_diff", {{"file", file}, {"staged", false}}), HasSubstr(reason)) << file;
    EXPECT_THAT(error("git_discard_file", {{"file", file}}), HasSubstr(reason)) << file;
  }
  // These go through app because the fixture's own helpers would add the project root as dir.
  EXPECT_EQ(app.error("git_status", {{"dir", "missing"}}), "Repository directory does not exist");
  EXPECT_THAT(app.error("git_status", {{"dir", app.home()}}), HasSubstr("outside allowed directory"));
}

}  // namespace
}  // namespace orvanta::test
