/*
 * Runs the commands that compile, save, list, export and copy a paper, and checks both their JSON
 * replies and the files they leave. The fixture writes a sample paper into an open project; tests
 * then edit it, damage the store or hold a compile halfway. The store keeps each version in a
 * numbered folder, next to builds, which maps build tokens to version numbers, and a lock. Tests
 * of kills and of simultaneous saves use Driver processes, so that the store is shared between
 * processes and not just threads.
 */
#include <gmock/gmock.h>

#include <csignal>

#include "base/crypto.h"
#include "base/text.h"
#include "commands/latex/main_file.h"
#include "commands/paper_versions/save.h"
#include "platform/folders.h"
#include "support/driver.h"
#include "support/papers.h"

namespace orvanta::test {
namespace {

using namespace testing;
using paper_versions::save_paper_version;

class Versions : public Test {
 protected:
  // The body runs after the member initialisers below, so root is already an open project here.
  Versions() { put_sample_paper(root); }

  Args paper(Args more = {}) const {
    more.insert(more.end(), {{"workspaceDir", root}, {"mainFile", "main.tex"}});
    return more;
  }

  // Names no main file, so the command has to find main.tex by itself.
  Json compile() { return app.call("opencode_compile_workspace_latex", {{"workspaceDir", root}}); }
  Json list() { return app.call("paper_list_versions", {{"workspaceDir", root}}); }

  void choose_pdflatex() {
    put_file(root / latex::kTemplateSelectionFile, R"({"main_file": "main.tex", "compiler": "pdflatex"})");
  }

  static Texts names_in(const Path& folder) {
    Texts names;
    for (const DirEntry& entry : list_dir(folder)) names.push_back(entry.name);
    return names;
  }

  TestApp app;
  // The space and the Chinese characters put every path below this folder to the test as well. The
  // order of app, root and store matters, as each is built from the one before.
  Path root = app.open_project("论文 one");
  Path store = root / ".orvanta-paper-versions";
};

TEST_F(Versions, AnUnchangedPaperGivesOneVersionAndAnEditASecond) {
  choose_pdflatex();
  const Json first = compile();
  EXPECT_EQ(first["compiler_used"], "pdflatex");
  EXPECT_EQ(first["paper_version_error"], nullptr);
  EXPECT_EQ(first["paper_version"]["workspace_dir"], store / "1/content");
  EXPECT_EQ(first["paper_version"]["pdf_rel_path"], "main.pdf");
  EXPECT_EQ(files_in(store / "1/content"),
            (Texts{".main.tex.nerith-inputs.json", "chapters/method.aux", "chapters/method.tex", "main.aux", "main.bbl",
                   "main.pdf", "main.tex", "refs.bib"}));

  // Nothing was edited, so the same record comes back, and the single file in builds holds the
  // number of that version as plain text.
  EXPECT_EQ(compile()["paper_version"], first["paper_version"]);
  EXPECT_EQ(read_text(store / "builds" / names_in(store / "builds").at(0)), "1");

  // Edits an included chapter and leaves main.tex alone, so a second version shows that
  // dependencies count as well.
  put_file(root / "chapters/method.tex", "\\section{Rewritten}\\label{sec:method}");
  const Json second = compile()["paper_version"];
  // The newest version comes first; later tests rely on this when they take list()[0] as the
  // highest and back() as the oldest.
  EXPECT_EQ(list(), Json::array({second, first["paper_version"]}));
  EXPECT_THAT(pdf_text(store / "2/content/main.pdf"), HasSubstr("Rewritten"));
  EXPECT_THAT(pdf_text(store / "1/content/main.pdf"), Not(HasSubstr("Rewritten")));
  EXPECT_EQ(names_in(store), (Texts{"1", "2", "builds", "lock"}));
}

TEST_F(Versions, TheWorkspaceCompileSeedsTheBibliographyAndPrefersXelatex) {
  // The source asks for references, which exists only as evidence/references.bib. The author's
  // name in the PDF shows that the compile got hold of it.
  put_file(root / "manuscript/main.tex",
           article("\\cite{ito2020}\\bibliographystyle{plain}\\bibliography{references}"));
  put_file(root / "evidence/references.bib", read_text(root / "refs.bib"));
  // The selection names main.tex while the call names manuscript/main.tex, and the reply shows
  // that pdflatex is not carried over.
  choose_pdflatex();
  const Args args{{"workspaceDir", root}, {"mainFile", "manuscript/main.tex"}};
  const Json result = app.call("opencode_compile_workspace_latex", args);
  EXPECT_EQ(result["compiler_used"], "xelatex");
  EXPECT_EQ(result["paper_version"]["main_file"], "manuscript/main.tex");
  EXPECT_THAT(pdf_text(root / "manuscript/main.pdf"), HasSubstr("Mei Ito"));

  // Lasts to the end of the test, so the compile that needs real programs has to come before it.
  // The folder without a .tex file still gets its own message, which means that the main file is
  // looked for before the compiler.
  const ScopedEnv no_programs("PATH", "/nonexistent");
  EXPECT_EQ(app.error("opencode_compile_workspace_latex", args),
            "未检测到可用 TeX 编译器（XeLaTeX / Tectonic / pdfLaTeX）");
  EXPECT_EQ(app.error("opencode_compile_workspace_latex", {{"workspaceDir", root / "evidence"}}),
            "当前工作文件夹中未找到可编译的 .tex 文件");
}

TEST_F(Versions, AFailedCompileSavesNothingAndBlamesNoStore) {
  choose_pdflatex();
  // The undefined command sits in the included chapter, so the diagnostic has to name that file
  // and not main.tex.
  put_file(root / "chapters/method.tex", "\\oops");
  const Json result = compile();
  EXPECT_EQ(result["diagnostics"][0]["file"], "chapters/method.tex");
  // Matching whole members requires both keys to be present, with null values: a failed compile is
  // not reported as a storage error.
  EXPECT_THAT(result.members(), IsSupersetOf<Json::Member>({{"paper_version", {}}, {"paper_version_error", {}}}));
  EXPECT_EQ(list(), Json::array());
}

TEST_F(Versions, ACompileKeepsOtherWritersOutAndNoticesAnEdit) {
  const StandInPrograms programs;
  programs.add("bibtex", "touch waiting; until [ -e go ]; do sleep 0.01; done");
  choose_pdflatex();
  auto running = app.start("opencode_compile_workspace_latex", paper());
  ASSERT_TRUE(eventually([&] { return is_file(root / "waiting"); }));

  EXPECT_EQ(app.error("opencode_compile_workspace_latex", paper()), "论文编译或版本保存正在进行");
  EXPECT_EQ(app.error("paper_save_version", paper()), "论文编译或版本保存正在进行");
  EXPECT_EQ(app.error("paper_create_project", paper({{"kind", "latex"}, {"label", ""}})),
            "正在编译论文，请稍后再创建工程");
  // Exporting and listing are still allowed during a compile; only the commands above are refused.
  EXPECT_EQ(app.error("paper_export_archive", paper()), "(no error)");
  EXPECT_EQ(list(), Json::array());

  // The chapter changes before go lets bibtex finish, so the edit falls inside the compile. The
  // PDF is still a success, but no version is stored, because the sources no longer match what was
  // compiled.
  put_files(root, {{"chapters/method.tex", "Edited meanwhile."}, {"go", ""}});
  const Json result = running.get();
  EXPECT_EQ(result["success"], true);
  EXPECT_EQ(result["paper_version"], nullptr);
  EXPECT_EQ(result["paper_version_error"], "编译期间稿件或依赖文件发生变化，请重新编译后再保存版本");
  EXPECT_EQ(names_in(store), Texts{"lock"});
}

TEST_F(Versions, ASaveByHandAlwaysMakesAVersionAboveTheHighest) {
  EXPECT_EQ(app.call("paper_save_version", paper({{"label", " Final "}}))["label"], "Final");
  EXPECT_EQ(app.call("paper_save_version", paper({{"label", "  "}}))["label"], nullptr);
  // Leaves version 2 as the only one. Counting folders or filling the gap would give a number
  // already used; the next must be 3.
  remove_tree(store / "1");
  // None of these is a version: a plain name, a leftover staging folder with broken JSON, and
  // 4294967296, which is one more than 32 bits can hold.
  put_files(store, {{"notes/a", ""}, {"staging-abcdef/version.json", "{"}, {"4294967296/a", ""}});
  EXPECT_EQ(app.call("paper_save_version", paper())["number"], 3);
  EXPECT_EQ(list().items().size(), 2u);
  EXPECT_EQ(read_text(store / "3/content/.main.tex.nerith-inputs.json"), "[]");

  // Moves version 3 to the largest 32-bit number, so that the next one would overflow. The record
  // is rewritten too, since its number has to agree with the folder's name.
  rename_replacing(store / "3", store / "4294967295");
  const Path record = store / "4294967295/version.json";
  put_file(record, replace_all(read_text(record), "\"number\":3", "\"number\":4294967295"));
  EXPECT_EQ(app.error("paper_save_version", paper()), "论文版本数量超限");
  EXPECT_EQ(
      app.error("paper_save_version", {{"workspaceDir", root}, {"mainFile", store.filename() / "2/content/main.tex"}}),
      "历史论文版本为只读文件");
}

TEST_F(Versions, ABuildTokenFindsItsVersionAgainButNeverAnotherPapers) {
  const auto save = [&](const char* main, const char* token) {
    return save_paper_version(root, main, {.build_token = token}).number;
  };
  EXPECT_EQ(save("main.tex", "a"), 1u);
  // The content is unchanged, so a new token leads to version 1 as well and is remembered for it.
  // That is why both tokens still find version 1 after main.tex has changed.
  EXPECT_EQ(save("main.tex", "alias"), 1u);
  put_files(root, {{"main.tex", "changed"}, {"other.tex", ""}});
  EXPECT_EQ(save("main.tex", " a "), 1u);
  EXPECT_EQ(save("main.tex", "alias"), 1u);

  // Plants a token entry for other.tex that points at version 1, which belongs to main.tex. The
  // key is the hash of main file, zero byte and token; the zero is appended as a char because a
  // string literal would end there.
  put_file(store / "builds" / sha256_hex(std::string("other.tex") + '\0' + "b"), "1");
  EXPECT_EQ(save("other.tex", "b"), 2u);
}

TEST_F(Versions, ADamagedOrLinkedStoreIsReportedNotSkipped) {
  app.call("paper_save_version", paper());
  const auto failure = [&] { return app.error("paper_list_versions", {{"workspaceDir", root}}); };
  // Damages version 5 in stages: first there is no record, then one without fields, then a
  // well-formed one copied from version 1, which does not fit folder 5.
  create_dirs(store / "5/content");
  EXPECT_THAT(failure(), StartsWith("无法打开论文版本 5: "));
  put_file(store / "5/version.json", "{}");
  EXPECT_THAT(failure(), StartsWith("无法读取论文版本 5: "));
  put_file(store / "5/version.json", read_text(store / "1/version.json"));
  EXPECT_EQ(failure(), "论文版本 5 不完整");
  EXPECT_EQ(app.error("paper_save_version", paper()), "论文版本 5 不完整");

  rename_replacing(store, root / "elsewhere");
  // The target is relative to root and leads to the moved store, so the link works and is refused
  // for being a link.
  std::filesystem::create_directory_symlink("elsewhere", store);
  EXPECT_EQ(failure(), "论文版本存储目录不能使用链接");
  EXPECT_EQ(app.error("paper_save_version", paper()), "论文版本存储目录不能使用链接");
}

TEST_F(Versions, AKillAtAnyPointOfASaveLeavesEveryListedVersionWhole) {
  constexpr int kFigures = 30;
  std::string figures;
  for (int i = 0; i < kFigures; ++i) {
    // Random content makes a missing or half-copied figure show up as a different list of digests.
    put_file(root / fmt::format("art/{}.png", i), random_bytes(20'000));
    figures += fmt::format("\\includegraphics{{art/{}}}", i);
  }
  put_file(root / "main.tex", figures);
  const auto digests = [](const Path& folder) {
    Texts all;
    for (const std::string& name : files_in(folder / "art")) all.push_back(sha256_hex_of_file(folder / "art" / name));
    return all;
  };
  const Json first = app.call("paper_save_version", paper());
  // Gives the first store entry that was not there before, or an empty path while there is none.
  // It is asked again on each poll, since the entry may be renamed as the save goes on.
  const auto new_entry = [&](const Texts& before) {
    for (const std::string& name : names_in(store)) {
      if (!is_one_of(name, before)) return store / name;
    }
    return Path();
  };

  // Each save is killed when it has got a little further than the one before.
  for (size_t progress = 0; progress <= kFigures + 3; progress += progress < kFigures ? 6 : 1) {
    // The rounds wait for 0, 6, 12, 18, 24, 30, 31, 32 and 33 files: coarse steps through the
    // figures, then single steps around the end of the save. The names are taken before the driver
    // starts, so that its new entry can be told apart.
    const Texts before = names_in(store);
    Driver driver;
    driver.call("set_project_path", {{"path", root}});
    driver.send("paper_save_version", paper());
    for (const Deadline patience(kPatience); !patience.passed();) {
      const Path entry = new_entry(before);
      if (!entry.empty() && files_in(entry).size() >= progress) break;
    }
    // SIGKILL cannot be caught, so no cleanup code runs. Waiting makes sure the process is gone
    // before the store is listed.
    kill(driver.process().pid(), SIGKILL);
    driver.process().wait();

    const Json versions = list();
    EXPECT_EQ(versions.items().back(), first);
    for (const Json& version : versions.items()) EXPECT_EQ(digests(version["workspace_dir"].text()), digests(root));
  }
  // Shows that at least one kill really hit a save halfway. The save after it must succeed in
  // spite of the leftovers and the dead process.
  EXPECT_THAT(names_in(store), Contains(StartsWith("staging-")));
  EXPECT_EQ(app.error("paper_save_version", paper()), "(no error)");
}

TEST_F(Versions, TwoProcessesSavingAtOnceTakeDifferentNumbers) {
  Driver one, two;
  for (Driver* driver : {&one, &two}) driver->call("set_project_path", {{"path", root}});
  for (int round = 0; round < 5; ++round) {
    // Both requests go out before either reply is read, so the saves can overlap. Five rounds of
    // two saves must end at number 10, with none refused.
    for (Driver* driver : {&one, &two}) driver->send("paper_save_version", paper());
    for (Driver* driver : {&one, &two}) EXPECT_EQ(driver->next_reply()["error"], nullptr);
  }
  EXPECT_EQ(list()[0]["number"], 10);
}

TEST_F(Versions, AnExportedArchiveBuildsElsewhereToTheSameText) {
  choose_pdflatex();
  // The name 数据/table is hidden behind a macro, so reading the source does not reveal it; only the
  // recorder does. The empty file must be packed too, while private-notes.tex, which nothing uses,
  // must stay out.
  put_files(root, {{"chapters/method.tex", "\\label{sec:method}\\def\\name{数据/table}\\input{\\name}\\input{empty}"},
                   {"数据/table.tex", "Only the recorder knows this file."},
                   {"empty.tex", ""},
                   {"private-notes.tex", ""}});
  ASSERT_EQ(compile()["success"], true);
  const TempDir elsewhere;
  put_file(app.home() / "paper.zip", app.call("paper_export_archive", paper()).get<Bytes>().data);
  output_of("cmake", {"-E", "tar", "xf", app.home() / "paper.zip"}, elsewhere.path());

  EXPECT_EQ(files_in(elsewhere.path()), (Texts{"chapters/method.tex", "empty.tex", "main.bbl", "main.pdf", "main.tex",
                                               "refs.bib", "数据/table.tex"}));
  // Without the shipped PDF, latexmk has to build a new one, and the comparison below cannot pass
  // on the old file.
  remove_file(elsewhere.path() / "main.pdf");
  output_of("latexmk", {"-pdf", "main.tex"}, elsewhere.path());
  EXPECT_THAT(pdf_text(elsewhere.path() / "main.pdf"),
              AllOf(pdf_text(root / "main.pdf"), HasSubstr("Only the recorder")));
}

TEST_F(Versions, AProjectCopyHoldsTheInputsAndForSlidesTheAuxFiles) {
  choose_pdflatex();
  put_files(root, {{"main.pdf", ""}, {"main.aux", ""}, {"main.docx", ""}});
  const auto create = [&](const char* kind, const char* label) {
    return app.call("paper_create_project", paper({{"kind", kind}, {"label", label}}));
  };

  const Json slides = create("ppt", " 潮汐: ../x ");
  const Path folder = slides["workspace_dir"].text();
  EXPECT_EQ(folder.parent_path(), app_data_dir() / "workspaces/paper-projects");
  // The label is trimmed, and each of the five characters in ": ../" becomes an underscore, so it
  // cannot lead out of the projects folder.
  EXPECT_THAT(folder.filename().native(), MatchesRegex("ppt-潮汐_____x-[0-9a-f]{8}-[0-9a-f]{3}"));
  EXPECT_EQ(slides["label"], "潮汐: ../x");
  EXPECT_EQ(slides["compiler"], "pdflatex");
  EXPECT_EQ(files_in(folder), (Texts{"chapters/method.tex", "main.aux", "main.pdf", "main.tex", "refs.bib"}));

  // A blank label gives the folder the name part paper, as the listing below shows.
  const Path plain = create("latex", " ")["workspace_dir"].text();
  EXPECT_THAT(files_in(plain), Not(Contains("main.aux")));
  EXPECT_THAT(names_in(folder.parent_path()), ElementsAre(StartsWith("latex-paper-"), StartsWith("ppt-")));
}

TEST_F(Versions, WorkOnlyInAWorkspaceThatTheUserSetUp) {
  // Has a main.tex of its own, so the refusal is about where the folder is and not about missing
  // sources.
  const Path elsewhere = put_file(app.home() / "elsewhere/main.tex", "\\documentclass{article}").parent_path();
  const std::string outside = "当前未激活论文项目工作区，请先选择或创建研究项目";
  for (const Path& folder : {Path("/"), app.home(), elsewhere}) {
    const Args args{{"workspaceDir", folder}, {"mainFile", "main.tex"}};
    EXPECT_EQ(app.error("opencode_compile_workspace_latex", {{"workspaceDir", folder}}), outside) << folder;
    EXPECT_EQ(app.error("paper_save_version", args), outside);
    EXPECT_EQ(app.error("paper_list_versions", {{"workspaceDir", folder}}), outside);
    EXPECT_EQ(app.error("paper_export_archive", args), outside);
    Args project = args;
    project.insert(project.end(), {{"kind", "latex"}, {"label", "x"}});
    EXPECT_EQ(app.error("paper_create_project", project), outside);
  }
  // The refused commands must not have left a store, a lock or any output behind.
  EXPECT_EQ(names_in(elsewhere), Texts{"main.tex"});
}

}  // namespace
}  // namespace orvanta::test
