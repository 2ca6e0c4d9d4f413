/*
 * Checks the commands that work on a project folder: creating it, reading and writing files in it,
 * importing skills, opening documents and listing its contents. Most tests start from the
 * fixture's project at root, and there call and error are used without a workspace folder, while
 * app.call and app.error pass one explicitly when the choice of folder is itself under test.
 * Refusals are compared by message, so a path turned down for the wrong reason also fails.
 * Symbolic links are planted to show that the place a path leads to counts, not just its spelling.
 */
#include "base/crypto.h"
#include "fixture.h"
#include "platform/process.h"

namespace orvanta::opencode {
namespace {

using ::testing::AllOf;
using ::testing::EndsWith;
using ::testing::MatchesRegex;
using Workspace = WorkspaceTest;

// Joins the paths in the order the inventory gives them, so comparing the string checks the
// sorting as well as the contents.
std::string paths_in(const Json& files) {
  std::vector<std::string> paths;
  for (const Json& file : files.items()) paths.push_back(file["rel_path"].text());
  return join(paths, " ");
}

TEST_F(Workspace, AProjectGetsItsSkeletonOnceAndBecomesTheOpenOne) {
  EXPECT_THAT(app.call("read_file", {{"path", "BRIEF.md"}}).text(), StartsWith("# Research Brief — 论文\n"));
  // One skeleton file is edited and another removed, so the second call must tell the two apart:
  // it keeps the edited brief and writes the missing plan anew, under the new project name B.
  put_file(root / "BRIEF.md", "mine");
  remove_file(root / "PLAN.md");
  const Json again =
      app.call("opencode_ensure_project_workspace",
               {{"projectId", "p"}, {"projectName", "B"}, {"customDir", root}, {"scaffoldStandard", true}});
  EXPECT_EQ(again["brief_content"], "mine");
  EXPECT_THAT(again["plan_content"].text(), StartsWith("# Paper Execution Plan — B\n"));
  EXPECT_EQ(again["integrity"]["issues"][0]["code"], "NO_MANUSCRIPT");

  // The name is trimmed, then the colon and the spaces each become an underscore. The colon and
  // the space after it therefore give two: My_Paper__notes.
  const Args fresh = {{"folderName", "  My Paper: notes "}, {"projectName", "N"}, {"scaffoldStandard", false}};
  const Path created = app.call("opencode_create_project_directory", fresh)["workspace_dir"].text();
  EXPECT_TRUE(created.native().ends_with("/workspaces/My_Paper__notes"));
  // The relative path resolves against the open project, so an empty tree shows both that the new
  // folder was opened and that no skeleton was written without scaffoldStandard.
  EXPECT_EQ(app.call("get_file_tree", {{"dir", "."}}), Json::array());
  EXPECT_THAT(app.error("opencode_create_project_directory", fresh), StartsWith("目标文件夹已存在"));
}

TEST_F(Workspace, WritesStayInsideAndOutOfTheVersionStore) {
  create_dirs(root / ".orvanta-paper-versions");
  // The first link leads out of the workspace and the second into the version store, so both
  // targets look like ordinary relative paths until the links are resolved.
  std::filesystem::create_directory_symlink(app.home(), root / "out");
  std::filesystem::create_directory_symlink(".orvanta-paper-versions", root / "old");
  const std::pair<const char*, const char*> cases[] = {
      {"../x.tex", "非法工作区相对路径"},
      {"C:/x.tex", "非法工作区相对路径"},
      {" ", "非法工作区相对路径"},
      {"out/x.tex", "Access denied: path is outside allowed directory"},
      {"old/x.tex", "历史论文版本为只读文件"},
  };
  for (const auto& [path, message] : cases) {
    EXPECT_EQ(error("opencode_write_workspace_file", {{"relPath", path}, {"content", ""}}), message);
    // The text and the binary writer must refuse the same paths with the same words.
    EXPECT_EQ(error("opencode_write_workspace_binary", {{"relPath", path}, {"base64Data", ""}}), message);
  }
  put_file(app.home() / "private");
  EXPECT_THAT(error("opencode_read_workspace_file", {{"relPath", "out/private"}}), StartsWith("Access denied"));

  // The path is trimmed and its backslash becomes a slash, but its case is kept; the media type is
  // still found from the upper-case extension. The data decodes to the single byte 0xFF, which is
  // not valid UTF-8, so reading it as text fails below.
  EXPECT_EQ(call("opencode_write_workspace_binary", {{"relPath", " a\\b.PNG "}, {"base64Data", "/w=="}}), "a/b.PNG");
  EXPECT_EQ(call("opencode_read_workspace_binary_base64", {{"relPath", "a/b.PNG"}}), "data:image/png;base64,/w==");
  EXPECT_THAT(error("opencode_read_workspace_file", {{"relPath", "a/b.PNG"}}), StartsWith("读取工作区文件失败: "));
  // One byte above 32 MiB once decoded, the smallest content that breaks the limit.
  const std::string too_large = base64_encode(std::string(32 * 1024 * 1024 + 1, 'x'));
  EXPECT_EQ(error("opencode_write_workspace_binary", {{"relPath", "big"}, {"base64Data", too_large}}),
            "二进制文件超过 32 MB 限制");
}

TEST_F(Workspace, NamesOnlyAWorkspaceThatTheUserSetUp) {
  put_file(app.home() / ".ssh/id_rsa", "secret");
  put_file(app.home() / "elsewhere/notes.md", "private");
  put_file(root / "data/.aws/credentials", "secret");
  std::filesystem::create_directory_symlink(app.home(), root / "out");
  const std::string outside = "当前未激活论文项目工作区，请先选择或创建研究项目";
  // The first six folders lie outside the project, two of them reached from root through a link or
  // a parent step. The last is inside it and is still refused, with its own message, because
  // credential folders cannot serve as a workspace.
  const std::tuple<Path, const char*, std::string> cases[] = {
      {"/", "etc/passwd", outside},
      {"/proc", "self/environ", outside},
      {app.home(), ".ssh/id_rsa", outside},
      {app.home() / "elsewhere", "notes.md", outside},
      {root / "out", "elsewhere/notes.md", outside},
      {root / "..", "elsewhere/notes.md", outside},
      {root / "data/.aws", "credentials", "拒绝使用系统敏感目录作为研究项目工作区"},
  };
  for (const auto& [folder, file, message] : cases) {
    // Appends the folder and file to a command's own arguments, so that each command is tried on
    // the same pair.
    const auto refusal = [&](std::string_view command, Args args) {
      args.insert(args.end(), {{"workspaceDir", folder}, {"relPath", file}});
      return app.error(command, std::move(args));
    };
    EXPECT_EQ(refusal("opencode_read_workspace_file", {}), message) << folder;
    EXPECT_EQ(refusal("opencode_read_workspace_binary_base64", {}), message) << folder;
    EXPECT_EQ(refusal("opencode_write_workspace_file", {{"content", "x"}}), message) << folder;
    EXPECT_EQ(refusal("opencode_write_workspace_binary", {{"base64Data", "eA=="}}), message) << folder;
    EXPECT_EQ(refusal("opencode_open_workspace_file_external", {}), message) << folder;
    // Importing a skill takes no relative path, so it cannot go through refusal and is called
    // directly, as are the two folder-wide commands below.
    EXPECT_EQ(
        app.error("opencode_import_skill_md", {{"workspaceDir", folder}, {"skillName", "s"}, {"markdownContent", "x"}}),
        message);
    EXPECT_EQ(app.error("opencode_list_workspace_inventory", {{"workspaceDir", folder}}), message);
    EXPECT_EQ(app.error("opencode_run_integrity_gates", {{"workspaceDir", folder}}), message);
  }
  // A refusal message alone would not show that nothing was written first. The note would now hold
  // x, and an import into the home folder would have left .opencode there.
  EXPECT_EQ(read_text(app.home() / "elsewhere/notes.md"), "private");
  EXPECT_FALSE(path_exists(app.home() / ".opencode"));

  // Inside a workspace any folder will do, and so will a research project's own folder.
  EXPECT_EQ(call("opencode_write_workspace_file", {{"relPath", "data/x.csv"}, {"content", "1"}}), "data/x.csv");
  EXPECT_EQ(app.call("opencode_read_workspace_file", {{"workspaceDir", root / "data"}, {"relPath", "x.csv"}}), "1");
  // This folder sits beside the refused ones under home. What makes it acceptable is the research
  // project that is registered with it before the write.
  const Path own = app.home() / "own";
  create_dirs(own);
  app.call("library_create_research_project",
           {{"input", Json::object({{"projectId", "p2"}, {"name", "P"}, {"workspaceDir", own}})}});
  EXPECT_EQ(app.call("opencode_write_workspace_file", {{"workspaceDir", own}, {"relPath", "a"}, {"content", "2"}}),
            "a");
}

TEST_F(Workspace, AnImportedGuideBecomesASkillInsideTheWorkspace) {
  // Letters are lowered, and the space and the exclamation mark each become an underscore, giving
  // my_style_. The returned name is also the folder and the name in the front matter.
  EXPECT_EQ(call("opencode_import_skill_md", {{"skillName", "My Style!"}, {"markdownContent", " Be terse. "}}),
            "my_style_");
  EXPECT_THAT(read_text(root / ".opencode/skills/my_style_/SKILL.md"),
              StartsWith("---\nname: my_style_\ndescription: "));
  EXPECT_EQ(call("opencode_list_workspace_inventory")["custom_skills"], R"(["my_style_"])"_json);

  // The skill's folder already exists as a link to home, so writing SKILL.md through it would land
  // outside the workspace.
  std::filesystem::create_directory_symlink(app.home(), root / ".opencode/skills/linked");
  EXPECT_THAT(error("opencode_import_skill_md", {{"skillName", "linked"}, {"markdownContent", "x"}}),
              StartsWith("Access denied"));
}

// Each Chinese character turns into an underscore, so both two-character names would become the
// same "__". A suffix of eight hex digits keeps them apart.
TEST_F(Workspace, ChineseNamesOfOneLengthKeepTheirOwnSkills) {
  const auto import = [&](const char* name, const char* text) {
    return call("opencode_import_skill_md", {{"skillName", name}, {"markdownContent", text}}).text();
  };
  const std::string first = import("量子", "Quantum.");
  const std::string second = import("综述", "Survey.");
  EXPECT_THAT(first, MatchesRegex("__-[0-9a-f]{8}"));
  EXPECT_NE(first, second);
  // The name is trimmed before the suffix is derived, so the padded name finds the same skill and
  // replaces its text, while the other skill stays as it was.
  EXPECT_EQ(import(" 量子 ", "Quantum, again."), first);
  EXPECT_THAT(read_text(root / ".opencode/skills" / first / "SKILL.md"),
              AllOf(StartsWith(fmt::format("---\nname: {}\n", first)), EndsWith("\nQuantum, again.\n")));
  EXPECT_THAT(read_text(root / ".opencode/skills" / second / "SKILL.md"), EndsWith("\nSurvey.\n"));
  // The name has 61 characters, one Chinese and sixty x; the result, suffix included, is cut to
  // 48.
  EXPECT_EQ(import(std::string(60, 'x').insert(0, "图").c_str(), "Long.").size(), 48);
}

TEST_F(Workspace, OnlyDocumentsAreOpenedOutside) {
  const Path opener = test::put_script(app.home() / "bin/xdg-open", R"(echo "$1" > "$HOME/opened")");
  const test::ScopedEnv path("PATH", opener.parent_path());
  // The link is named as a PDF but leads to a launcher, so the target's extension has to be
  // judged. The other two names are refused without the test creating such files, and upper case
  // does not help them.
  std::filesystem::create_symlink(put_file(root / "run.desktop"), root / "paper.pdf");
  for (const char* name : {"run.PS1", "tool.AppImage", "paper.pdf"}) {
    EXPECT_THAT(error("opencode_open_workspace_file_external", {{"relPath", name}}), StartsWith("出于安全限制"))
        << name;
  }
  EXPECT_EQ(error("opencode_open_workspace_file_external", {{"relPath", "data"}}), "目标路径不是有效文件");
  const std::string opened = call("opencode_open_workspace_file_external", {{"relPath", "PLAN.md"}}).text();
  // The opener runs on its own, so its output is polled for. if_possible covers the time before
  // the file exists, and echo accounts for the added line break.
  EXPECT_TRUE(
      eventually([&] { return if_possible([&] { return read_text(app.home() / "opened"); }) == opened + "\n"; }));
}

TEST_F(Workspace, EveryFormOfAWordSessionsIdNamesOneFolder) {
  const Path folder = fs::opencode_runtime_dir() / "word-workspaces/67e55044-10b1-426f-9247-bb680e5fe0c8";
  // Braces, upper case, missing hyphens and the urn prefix all reduce to the lower-case hyphenated
  // form. Each id is also the content, so reading it back shows that the latest call rewrote the
  // same file.
  for (const char* id : {"{67E55044-10B1-426F-9247-BB680E5FE0C8}", "67e5504410b1426f9247bb680e5fe0c8",
                         "urn:uuid:67e55044-10b1-426f-9247-bb680e5fe0c8"}) {
    EXPECT_EQ(app.call("opencode_prepare_word_workspace", {{"workspaceId", id}, {"content", id}}), folder);
    EXPECT_EQ(read_text(folder / "word-context.md"), id);
  }
  EXPECT_EQ(app.error("opencode_prepare_word_workspace", {{"workspaceId", "../x"}, {"content", ""}}),
            "Word 会话工作区标识无效");
}

TEST_F(Workspace, TheInventorySortsFilesByKind) {
  // The names set folder against extension: a PNG under data is data, a CSV under ppt-decks is an
  // artifact, and a CSV is a note under evidence/notes but data under notes. Build leftovers, .git
  // and node_modules are left out. A file below seven folders is listed, one below eight is not.
  for (const char* name :
       {"notes/a.csv", "evidence/notes/a.csv", "x/ppt-decks/a.csv", "x/data/a.png", "a.R", "a/b.py", "x/figs/a.pdf",
        "a.pdf", "a.aux", ".git/a.md", "x/node_modules/a.md", "1/2/3/4/5/6/7/a.pdf", "1/2/3/4/5/6/7/8/a.pdf"}) {
    put_file(root / name);
  }
  put_file(root / "b.TEX", "\\documentclass{article}");
  // The document class is commented out, so this file is listed with the manuscripts but is not a
  // root; b.TEX is one despite its upper-case extension.
  put_file(root / "manuscript/part.tex", "% \\documentclass{article}");
  const Json inventory = call("opencode_list_workspace_inventory");
  EXPECT_EQ(paths_in(inventory["data_files"]), "notes/a.csv x/data/a.png");
  EXPECT_EQ(paths_in(inventory["note_files"]), "evidence/notes/a.csv");
  EXPECT_EQ(paths_in(inventory["script_files"]), "a.R a/b.py");
  EXPECT_EQ(paths_in(inventory["figure_files"]), "x/figs/a.pdf");
  EXPECT_EQ(paths_in(inventory["manuscript_files"]),
            "BRIEF.md PLAN.md b.TEX evidence/references.bib manuscript/part.tex");
  EXPECT_EQ(paths_in(inventory["artifact_files"]), "1/2/3/4/5/6/7/a.pdf a.pdf x/ppt-decks/a.csv");
  EXPECT_EQ(inventory["manuscript_roots"], R"(["b.TEX"])"_json);
}

TEST_F(Workspace, TheInventoryOfACompiledPaperPlacesItsFiguresAndSections) {
  put_file(root / "manuscript/main.tex", R"(\documentclass{article}\usepackage{hyperref}
\begin{document}
\section{The \emph{first}~part}
\begin{figure}[h]\rule{1cm}{1cm}\caption{No label}\end{figure}
\include{sections/method}
\end{document})");
  put_file(root / "manuscript/sections/method.tex", R"(\section{Method}\label{sec:method}
\begin{figure}[h]\rule{1cm}{1cm}\caption{The model}
\label{model}\end{figure} See \ref{model} and \cite{absent}.)");
  // Section numbers and pages come from the compiled paper, so before the first run there is
  // nothing to list.
  EXPECT_EQ(call("opencode_list_workspace_inventory")["manuscript_sections"], Json::array());
  // It runs in the manuscript folder so that \include finds sections/method and the output lands
  // beside main.tex. The undefined citation is a warning to LaTeX and does not make the run fail.
  ASSERT_TRUE(
      run_process({.program = "pdflatex", .args = {"-interaction=batchmode", "main.tex"}, .cwd = root / "manuscript"})
          .success());

  const Json inventory = call("opencode_list_workspace_inventory");
  EXPECT_EQ(inventory["manuscript_figures"], R"([
      {"number": "1", "page": 1, "label": "", "caption": "No label", "destination": "figure.1",
       "file": "manuscript/main.tex", "line": 4},
      {"number": "2", "page": 2, "label": "model", "caption": "The model", "destination": "figure.2",
       "file": "manuscript/sections/method.tex", "line": 3}])"_json);
  // Markup is taken out of the titles: \emph{first} and the tie before "part" become plain words
  // and a space.
  EXPECT_EQ(inventory["manuscript_sections"], R"([
      {"number": "1", "page": 1, "title": "The first part", "destination": "section.1",
       "file": "manuscript/main.tex", "line": 3},
      {"number": "2", "page": 2, "title": "Method", "destination": "section.2",
       "file": "manuscript/sections/method.tex", "line": 1}])"_json);
  EXPECT_EQ(inventory["compiled_pdf_path"], root / "manuscript/main.pdf");
  EXPECT_EQ(inventory["integrity"]["missing_citations"], R"(["absent"])"_json);
  EXPECT_EQ(inventory["integrity"], call("opencode_run_integrity_gates"));
}

}  // namespace
}  // namespace orvanta::opencode
