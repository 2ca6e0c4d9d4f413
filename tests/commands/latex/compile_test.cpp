/*
 * Drives the `latex_compile` command through a test application and checks the JSON result, the
 * events sent meanwhile and the processes left behind. Some tests need an installed TeX and others
 * put shell scripts in the place of its programs. A call that should return goes through
 * `app.call`, one that should be refused through `app.error`, and one that is interrupted or
 * watched through `app.start`, whose result is collected later with `get`. Compile state lives in
 * the application and outlasts a single call, so several tests compile twice to see what the first
 * run left for the second.
 */
#include <gmock/gmock.h>

#include "base/text.h"
#include "commands/latex/state.h"
#include "platform/process_tree.h"
#include "support/driver.h"
#include "support/papers.h"

namespace orvanta::test {
namespace {

using namespace testing;

// One event may carry several output lines in its `line` field, joined by line breaks, next to the
// flags `is_error` and `is_warning`.
constexpr std::string_view kOutputEvent = "latex-compile-output";
// `\immediate` creates the file before the loop starts, so its appearance proves that the engine
// is inside the document and not merely starting. The loop never ends by itself.
constexpr std::string_view kEndlessLoop = R"(\immediate\openout9=looping.txt \loop\iftrue\repeat)";

// Starts from a complete request and lays `changes` over it, so a case names just the field it is
// about: `args` replaces the empty list, while `fromProjectRoot` is added.
Args request(std::string_view compiler, const Args& changes = {}) {
  Json args = Json::object({{"directory", "."}, {"compiler", compiler}, {"mainFile", "main.tex"}, {"args", Texts{}}});
  for (const auto& [key, value] : changes) args.set(key, value);
  return args.members();
}

// Searches by working directory and not by parentage, so an engine that latexmk started is found
// even if its parent is gone. `folder` must already be canonical, because it is compared with the
// resolved link.
std::vector<int> processes_working_in(const Path& folder) {
  std::vector<int> found;
  for (const DirEntry& entry : list_dir("/proc")) {
    const auto pid = parse_number<int>(entry.name);
    // A process can end between the listing and this read, and the links of other users' processes
    // may be unreadable. Such an entry must be skipped, not end the search.
    const auto cwd = if_possible([&] { return canonical_path(Path("/proc") / entry.name / "cwd"); });
    if (pid && cwd == folder && is_process_running(*pid)) found.push_back(*pid);
  }
  return found;
}

class Compile : public Test {
 protected:
  // A compile that ran and failed still returns normally, with `success` false. Refusals, timeouts
  // and stops are errors instead and have to be caught with `app.error` or `error_of`.
  Json compile(std::string_view compiler, const Args& changes = {}) {
    return app.call("latex_compile", request(compiler, changes));
  }

  // Hands out a reference into the application's own state, so an assignment takes effect there.
  // Assign before the compile starts.
  latex::TimeLimits& limits() { return app.app().state<latex::LaTeXCompilationState>().limits; }

  TestApp app;
  // Must stay below `app`, since members are initialised in the order of declaration and this one
  // calls it. The blanks, parentheses and Chinese characters in the name test how paths are passed
  // on, and parentheses also have a meaning in TeX logs.
  Path root = app.open_project("我的 论文 (draft)");
};

class EachEngine : public Compile, public WithParamInterface<const char*> {};

TEST_P(EachEngine, ResolvesCitationsAndReferencesThroughAnIncludedChapter) {
  put_sample_paper(root);
  // By default latexmk builds a DVI file and needs `-pdf` to produce a PDF, whereas the other
  // three write one by themselves.
  const Texts flags = GetParam() == std::string("latexmk") ? Texts{"-pdf"} : Texts{};
  const Json result = compile(GetParam(), {{"args", flags}});

  ASSERT_EQ(result["success"], true) << result;
  EXPECT_EQ(result["pdf_path"], root / "main.pdf");
  EXPECT_EQ(result["compiler_used"], GetParam());
  EXPECT_EQ(result["page_count"], 3);
  EXPECT_EQ(result["diagnostics"], Json::array());
  EXPECT_THAT(pdf_text(root / "main.pdf"), AllOf(HasSubstr("Section 2 on page 2 follows [1]."), Not(HasSubstr("??")),
                                                 HasSubstr("return to Section 1."), HasSubstr("Mei Ito")));
}

// The last argument names each case by its engine, so a failure reads `/latexmk` and not `/3`.
INSTANTIATE_TEST_SUITE_P(Real, EachEngine, Values("pdflatex", "xelatex", "lualatex", "latexmk"),
                         [](const auto& info) { return info.param; });

TEST_F(Compile, SetsChineseUnderXelatex) {
  // The fandol fonts come with the TeX distribution, so the test does not depend on Chinese fonts
  // of the system.
  put_file(root / "论文 一.tex", "\\documentclass[fontset=fandol]{ctexart}\\begin{document}潮汐的研究\\end{document}");
  // The engine name is accepted with blanks around it and in mixed case.
  EXPECT_EQ(compile(" XeLaTeX ", {{"mainFile", "论文 一.tex"}})["success"], true);
  EXPECT_THAT(pdf_text(root / "论文 一.pdf"), HasSubstr("潮汐的研究"));
}

// biblatex writes `main.bcf`, the control file that biber reads. The first compile leaves one
// behind, then the document is replaced by one that uses BibTeX. Running biber just because the
// file exists would leave that paper without its citation.
TEST_F(Compile, RunsBiberOnlyForAControlFileThatThisCompileWrote) {
  put_sample_paper(root);
  put_file(root / "main.tex",
           article("\\cite{ito2020}\\printbibliography", "\\usepackage{biblatex}\\addbibresource{refs.bib}"));
  EXPECT_EQ(compile("pdflatex")["success"], true);
  EXPECT_THAT(pdf_text(root / "main.pdf"), HasSubstr("Mei Ito"));

  app.call("latex_clean_aux_files", {{"directory", "."}, {"mainFile", "main.tex"}});
  // The clean-up keeps the control file. This is an ASSERT because the second half would prove
  // nothing without the leftover.
  ASSERT_TRUE(is_file(root / "main.bcf"));
  put_sample_paper(root);
  EXPECT_EQ(compile("pdflatex")["success"], true);
  EXPECT_THAT(pdf_text(root / "main.pdf"), HasSubstr("follows [1]."));
}

TEST_F(Compile, PlacesATypoByFileAndLineAndKeepsTheEngine) {
  // After page one the log holds the font map's notice; the box prints bytes that are no UTF-8; the name is wide.
  const std::string chapter = "章节/a-name-so-long-that-its-error-line-does-not-fit-into-seventy-nine-columns.tex";
  put_file(root / "paper/main.tex", article("\\hbox to 1pt{\\'e\\'e}\\newpage\\input{" + chapter + "}",
                                            "\\usepackage[T1]{fontenc}\\usepackage{lmodern}"));
  put_file(root / "paper" / chapter, "Fine.\n\n\\textbff{Not fine.}\n");

  // The log mentions `pdftex.map` although nothing is wrong with it. If the first round took that
  // for a font map failure, the switch to XeLaTeX would be remembered and show up in
  // `compiler_used` of the second.
  for (int round = 0; round < 2; ++round) {
    // The backslash is taken as a folder separator, and the engine then works inside `paper`.
    const Json result = compile("pdflatex", {{"mainFile", "paper\\main.tex"}});
    EXPECT_EQ(result["success"], false);
    EXPECT_EQ(result["exit_code"], 1);
    EXPECT_EQ(result["pdf_path"], nullptr);
    EXPECT_EQ(result["compiler_used"], "pdflatex");
    // The summary names the file as seen from `paper`, the engine's folder, while the diagnostic
    // below puts `paper/` in front to give the path from the project root. The line is 3 because
    // the chapter begins with `Fine.` and an empty line.
    EXPECT_EQ(result["error"], chapter + " Line 3: Undefined control sequence.");
    EXPECT_EQ(result["diagnostics"][0]["file"], "paper/" + chapter);
    EXPECT_EQ(result["diagnostics"][0]["line"], 3);
    // Makes sure that the misleading notice really was in the log; otherwise the two rounds would
    // test nothing about it.
    EXPECT_THAT(result["log"].text(), HasSubstr("pdftex.map}"));
  }
}

// `shared.tex` lies in the root, so `\input{shared}` works only if the engine runs there, while
// the PDF still lands in `sub`. The warning's file then needs no folder in front of it.
TEST_F(Compile, FromTheProjectRootWritesBesideTheMainFile) {
  put_file(root / "shared.tex", "From the root \\ref{gone}.");
  put_file(root / "sub/main.tex", article("\\input{shared}"));
  const Json result = compile("pdflatex", {{"mainFile", "sub/main.tex"}, {"fromProjectRoot", true}});
  EXPECT_EQ(result["pdf_path"], root / "sub/main.pdf");
  EXPECT_EQ(result["warnings"][0]["file"], "shared.tex");
  EXPECT_EQ(result["warnings"][0]["line"], 1);
  // Without the flag the engine works in `sub`, where there is no `shared.tex`, so the same
  // document fails.
  EXPECT_EQ(compile("pdflatex", {{"mainFile", "sub/main.tex"}})["success"], false);
}

TEST_F(Compile, ReadsTheConsoleForErrorsOnlyWhenTheCompileFailed) {
  const StandInPrograms programs;
  // The error goes to the console alone and `main.log` is written without it, so a diagnostic can
  // come from nowhere else. The exit code is read from the file `code`, which lets one script
  // first succeed and then fail with the same output.
  programs.add("pdflatex", R"sh(echo "! I can't find file \`SimSun'."
printf '(./main.tex)\nOutput written on main.pdf (1 page).\n' >main.log; echo pdf >main.pdf; exit "$(cat code)")sh");
  put_files(root, {{"main.tex", ""}, {"code", "0"}});
  EXPECT_EQ(compile("pdflatex")["diagnostics"], Json::array());

  put_file(root / "code", "1");
  const Json failed = compile("pdflatex");
  EXPECT_EQ(failed["error"], "I can't find file `SimSun'.");
  EXPECT_EQ(failed["diagnostics"].items().size(), 1u);
}

TEST_F(Compile, AnOldPdfIsNoSuccess) {
  put_files(root, {{"main.tex", article("Text.")}, {"main.pdf", "old"}});
  // With `-draftmode` pdfTeX runs to the end and exits with 0 but writes no PDF. The old
  // `main.pdf` is still there, so neither the exit code nor the file's existence may count as
  // success.
  const Json result = compile("pdflatex", {{"args", Texts{"-draftmode"}}});
  EXPECT_EQ(result["success"], false);
  EXPECT_EQ(result["error"], "No fresh PDF was generated (exit code Some(0))");
}

TEST_F(Compile, RefusesUnsafeRequestsBeforeAnythingRuns) {
  put_files(root, {{"main.tex", ""}, {"sub/-x.tex", ""}, {"linked.tex", ""}, {".orvanta-paper-versions/1/a.tex", ""}});
  // The engine would write its log through this link to a file outside the project. `linked.tex`
  // itself lies inside, so the refusal must come from looking at the output files beside it.
  std::filesystem::create_symlink(put_file(app.home() / "precious"), root / "linked.log");
  // Two cases need a second look. From the project root the argument would be `sub/-x.tex`, which
  // no longer begins with a dash, yet the name is refused all the same. And ` -shell-escape` is
  // recognised despite its leading blank, while the message repeats it as it was sent.
  const std::pair<Args, std::string> cases[] = {
      {{{"directory", ".."}}, "Access denied: path is outside allowed directory"},
      {{{"directory", "absent"}}, "Compilation directory does not exist"},
      {{{"mainFile", " absent.tex "}}, "Main TeX file does not exist: absent.tex"},
      {{{"mainFile", "sub\\..\\..\\a.tex"}}, "Invalid TeX file: path traversal is not allowed"},
      {{{"mainFile", "sub/-x.tex"}}, "Invalid main TeX filename"},
      {{{"mainFile", "sub/-x.tex"}, {"fromProjectRoot", true}}, "Invalid main TeX filename"},
      {{{"mainFile", ".orvanta-paper-versions/1/a.tex"}}, "历史论文版本为只读文件"},
      {{{"mainFile", "linked.tex"}}, "Access denied: path is outside allowed directory"},
      {{{"compiler", "luatex"}},
       "Disallowed LaTeX compiler 'luatex'. Allowed: pdflatex, xelatex, lualatex, latexmk, tectonic"},
      {{{"args", Texts{"-recorder", " -shell-escape"}}}, "Disallowed LaTeX compiler flag:  -shell-escape"},
      {{{"customPath", "/usr/bin/pdflatex"}},
       "Custom compiler paths are disabled for security. Please use a detected TeX compiler."},
  };
  for (const auto& [changes, error] : cases) EXPECT_EQ(app.error("latex_compile", request("pdflatex", changes)), error);
  // An engine that had been started could have sent output, so the empty list supports that the
  // refusals came first.
  EXPECT_THAT(app.events().named(kOutputEvent), IsEmpty());

  // After the restart no project is open, and then even the unchanged request is refused.
  app.restart();
  EXPECT_EQ(app.error("latex_compile", request("pdflatex")), "No project open");
}

// The scripts echo their arguments, which makes the log equal to the command line that was built.
TEST_F(Compile, GivesEachEngineItsOwnArguments) {
  const StandInPrograms programs;
  put_file(root / "sub/main.tex");
  const std::pair<const char*, std::string> cases[] = {
      {"tectonic", "--synctex --keep-logs --keep-intermediates --chatter=minimal --outdir=sub sub/main.tex"},
      {"latexmk", "-interaction=nonstopmode -file-line-error -synctex=1 -quiet -silent -g -outdir=sub sub/main.tex"},
      {"xelatex",
       "-interaction=nonstopmode -file-line-error -synctex=1 -quiet -silent -output-directory=sub sub/main.tex"},
  };
  for (const auto& [engine, arguments] : cases) {
    programs.add(engine, "echo \"$*\"; exit 2");
    // The flags are blank, padded, repeated or already among the defaults. Blank ones are dropped,
    // the rest are trimmed and appear once, so `-synctex=1` is not doubled and `-quiet` comes
    // before `-silent`. None of them reaches tectonic. A blank `customPath` counts as not given.
    const Json result = compile(engine, {{"mainFile", "sub/main.tex"},
                                         {"fromProjectRoot", true},
                                         {"customPath", " "},
                                         {"args", Texts{"", " -quiet ", "-synctex=1", "-silent", "-quiet"}}});
    EXPECT_EQ(result["log"], arguments);
    EXPECT_EQ(result["error"], "Compilation failed with exit code Some(2)");
  }
}

TEST_F(Compile, ATemplateRunsNoneOfItsOwnCodeButTheUsersFolderDoes) {
  const std::string_view document = R"(\documentclass{article}\begin{document}x\end{document})";
  // latexmk executes a `latexmkrc` in its working folder as Perl. The one written here creates the
  // file `ran`, so the returned value tells whether it was executed.
  const auto compile_in = [&](const Path& folder, const Texts& args) {
    put_file(root / folder / "main.tex", document);
    put_file(root / folder / "latexmkrc", fmt::format(R"(open(my $f, ">", "{}"); close($f);)", root / folder / "ran"));
    // Success is required in every case; otherwise a missing `ran` could simply mean that latexmk
    // never got that far.
    EXPECT_EQ(compile("latexmk", {{"directory", folder}, {"args", args}})["success"], true) << folder;
    return path_exists(root / folder / "ran");
  };
  EXPECT_FALSE(compile_in("template-venue-123456789012", {"-no-shell-escape", "-pdf"}));
  // The rule covers subfolders too: the telling name is that of the parent folder.
  EXPECT_FALSE(compile_in("formatted-123456789012/sub", {"-pdf"}));
  EXPECT_TRUE(compile_in("mine", {"-pdf"}));
}

TEST_F(Compile, MovesToXelatexForGoodWhenTheFontMapFails) {
  const StandInPrograms programs;
  // Each start adds a line to `pdflatex-runs`. After two compiles the file still holds one, which
  // proves that the second went straight to XeLaTeX without trying pdflatex again.
  programs.add("pdflatex",
               "echo run >>pdflatex-runs; echo '!pdfTeX error: pdflatex (file pdftex.map): cannot open'; exit 1");
  put_file(root / "main.tex", article("Text."));

  const Json first = compile("pdflatex");
  EXPECT_EQ(first["success"], true);
  EXPECT_EQ(first["compiler_used"], "xelatex (pdflatex pdftex.map fallback)");
  EXPECT_THAT(app.events().named(kOutputEvent), Contains(R"({"is_error": false, "is_warning": true, "line":
      "[Velmora Zelmar] Detected MiKTeX pdftex.map I/O issue; switching automatically to XeLaTeX..."})"_json));
  EXPECT_EQ(compile("pdflatex")["compiler_used"], "xelatex (cached pdflatex fallback)");
  EXPECT_EQ(read_text(root / "pdflatex-runs"), "run\n");
}

// In contrast to the font map failure, this switch belongs to the document and must not be
// remembered for the next one.
TEST_F(Compile, MovesToXelatexOnceForADocumentThatRequiresIt) {
  const std::string class_file = R"(\ProvidesClass{needsxe}\RequirePackage{iftex}\LoadClass{article}
\ifXeTeX\else\ClassError{needsxe}{XeLaTeX or LuaLaTeX is required to compile this document}{}\fi)";
  // Three sources of the demand, each with its own error text: a class that raises it, the
  // fontspec package, and the `\RequireXeTeX` command of iftex.
  const std::pair<std::string, std::string> cases[] = {
      {"\\documentclass{needsxe}", "needs-class.tex"},
      {"\\documentclass{article}\\usepackage{fontspec}", "needs-package.tex"},
      {"\\documentclass{article}\\usepackage{iftex}\\RequireXeTeX", "needs-engine.tex"},
  };
  put_file(root / "needsxe.cls", class_file);
  for (const auto& [preamble, name] : cases) {
    // Without this, the notice from the previous case would satisfy the check below.
    app.events().clear();
    put_file(root / name, preamble + "\\begin{document}Text.\\end{document}");
    const Json result = compile("pdflatex", {{"mainFile", name}});
    EXPECT_EQ(result["success"], true) << result["error"];
    EXPECT_EQ(result["compiler_used"], "xelatex (document requires XeLaTeX)");
    EXPECT_THAT(app.events().named(kOutputEvent), Contains(R"({"is_error": false, "is_warning": true, "line":
        "[Velmora Zelmar] The document requires XeLaTeX; compiling again with XeLaTeX..."})"_json));
  }
  // A plain document afterwards is compiled by pdflatex again.
  put_file(root / "main.tex", article("Text."));
  EXPECT_EQ(compile("pdflatex")["compiler_used"], "pdflatex");
}

TEST_F(Compile, StreamsDecodedLinesInBatchesWhileTheEngineRuns) {
  const StandInPrograms programs;
  // Holds the script until the test creates the named file. The engine is thus certain to be still
  // running when the event before that point is received.
  const auto then_wait_for = [](const char* file) {
    return fmt::format("; until [ -e {} ]; do sleep 0.01; done; ", file);
  };
  // The octal bytes are 中文 in GBK. The carriage returns before the line break are dropped, but the
  // two blanks before them stay.
  programs.add("pdflatex", R"(printf 'Overfull \326\320\316\304  \r\r\n')" + then_wait_for("a") +
                               "echo 'Warning: on stderr' >&2" + then_wait_for("b") + "seq 6000; printf l.12");
  put_file(root / "main.tex");
  auto running = app.start("latex_compile", request("pdflatex"));

  EXPECT_EQ(app.events().wait_for(kOutputEvent),
            R"({"line": "Overfull 中文  ", "is_error": false, "is_warning": true})"_json);
  app.events().clear();
  put_file(root / "a");
  // Output on stderr is flagged as an error, even though its text says `Warning`.
  EXPECT_EQ(app.events().wait_for(kOutputEvent),
            R"({"line": "Warning: on stderr", "is_error": true, "is_warning": false})"_json);
  app.events().clear();
  put_file(root / "b");
  const std::string log = running.get()["log"].text();

  std::string streamed;
  const std::vector<Json> batches = app.events().named(kOutputEvent);
  // A batch holds at most 64 lines, so the 6001 lines need at least 94 batches. The upper bound of
  // 600 rules out an event for every few lines. Joined again, the batches must give the output
  // without loss, including the last line, which has no line break.
  for (const Json& batch : batches) {
    EXPECT_LE(split(batch["line"].text(), "\n").size(), 64u);
    streamed += batch["line"].text() + '\n';
  }
  EXPECT_EQ(streamed, output_of("seq", {"6000"}) + "l.12\n");
  EXPECT_LT(batches.size(), 600u);
  // The last batch came from stdout, so its flag is due to the text: `l.12` has the form in which
  // TeX gives the place of an error.
  EXPECT_EQ(batches.back()["is_error"], true);
  // The returned log keeps the last 4000 lines: 2002 to 6000 are 3999, and `l.12` is one more. The
  // events above carried all of them.
  EXPECT_THAT(log, AllOf(StartsWith("...[truncated earlier lines]...\n2002\n"), EndsWith("6000\nl.12")));
}

TEST_F(Compile, AnEndlessLoopBlocksOtherCompilesUntilItIsStopped) {
  put_file(root / "main.tex", article(kEndlessLoop));
  auto running = app.start("latex_compile", request("latexmk", {{"args", Texts{"-pdf"}}}));
  ASSERT_TRUE(eventually([&] { return is_file(root / "looping.txt"); }));
  // latexmk and the engine it started are two processes, so a stop has to end the whole tree and
  // not just the one that was launched.
  EXPECT_GE(processes_working_in(root).size(), 2u);
  // A second request is refused at once and does not wait for its turn.
  EXPECT_EQ(app.error("latex_compile", request("pdflatex")), "A LaTeX compilation is already running");

  app.call("latex_stop_compilation");
  // Checked without waiting: the processes must be gone when the stop call returns.
  EXPECT_THAT(processes_working_in(root), IsEmpty());
  put_file(root / "main.tex", article("Mended."));
  // Runs before `running.get()`, so a new compile is accepted although nobody has collected the
  // result of the stopped one.
  EXPECT_EQ(compile("latexmk", {{"args", Texts{"-pdf"}}})["success"], true);
  EXPECT_EQ(error_of([&] { running.get(); }), "Process was terminated");

  // Nothing is running now. Such a stop must leave no mark that would end the next compile.
  app.call("latex_stop_compilation");
  EXPECT_EQ(compile("pdflatex")["success"], true);
}

TEST_F(Compile, AStopDuringBibtexEndsTheWholeCompile) {
  const StandInPrograms programs;
  // Holds the compile between two engine passes, in a helper program whose own child, `sleep`,
  // must end as well.
  programs.add("bibtex", "touch bibtex-started; sleep 600");
  put_sample_paper(root);
  auto running = app.start("latex_compile", request("pdflatex"));
  ASSERT_TRUE(eventually([&] { return is_file(root / "bibtex-started"); }));
  // From here on any event would mean that another engine pass had started after the stop.
  app.events().clear();

  app.call("latex_stop_compilation");
  EXPECT_EQ(error_of([&] { running.get(); }), "Process was terminated");
  EXPECT_THAT(app.events().named(kOutputEvent), IsEmpty());
  EXPECT_THAT(processes_working_in(root), IsEmpty());
}

TEST_F(Compile, APassThatRunsTooLongIsKilled) {
  // The document never finishes, so a single second is enough on a machine of any speed.
  limits().engine_pass = 1s;
  put_file(root / "main.tex", article(kEndlessLoop));
  EXPECT_EQ(app.error("latex_compile", request("pdflatex")), "LaTeX compilation timed out after 1 seconds");
  EXPECT_EQ(app.events().named(kOutputEvent).back()["line"],
            "[Velmora Zelmar] Compilation timed out after 1 seconds and was terminated.");
  EXPECT_THAT(processes_working_in(root), IsEmpty());
}

TEST_F(Compile, ExitEndsARunningCompile) {
  put_file(root / "main.tex", article(kEndlessLoop));
  auto running = app.start("latex_compile", request("pdflatex"));
  // The first output shows that the engine is running, so the restart really interrupts it.
  app.events().wait_for(kOutputEvent);
  app.restart();
  EXPECT_EQ(error_of([&] { running.get(); }), "Process was terminated");
  EXPECT_THAT(processes_working_in(root), IsEmpty());
}

TEST_F(Compile, AFloodOfOutputCostsBoundedMemoryAndKeepsItsEnd) {
  const StandInPrograms programs;
  // The console gets one line of 200 million bytes, and `truncate` stretches `main.log` to 2 GB of
  // zeros with the error at its very end. Both are larger than the 180 MB allowed below, so
  // neither can be held in memory whole.
  programs.add("pdflatex", R"(head -c 200000000 /dev/zero | tr '\0' x; echo; echo the end
truncate -s 2G main.log; printf '\n./main.tex:7: The last error.\n' >>main.log; exit 1)");
  put_file(root / "main.tex");
  // AddressSanitizer by default holds freed blocks back from reuse, which would let memory grow
  // with all that passes through. It reads this variable at process start, hence the place before
  // `driver`.
  const ScopedEnv reuse_freed_memory("ASAN_OPTIONS", "quarantine_size_mb=0");
  Driver driver;
  driver.call("set_project_path", {{"path", root}});
  EXPECT_EQ(driver.call("latex_compile", request("pdflatex"))["error"], "main.tex Line 7: The last error.");
// The sanitizers' bookkeeping takes a multiple of the memory that is measured; the plain build holds the bound.
#if !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
  EXPECT_LT(driver.peak_megabytes(), 180);
#endif
}

}  // namespace
}  // namespace orvanta::test
