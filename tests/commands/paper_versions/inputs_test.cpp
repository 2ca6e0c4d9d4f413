/*
 * Checks which workspace files count as inputs of a LaTeX paper, how they are keyed and when
 * collecting them fails. The fixture makes a temporary workspace holding main.tex; tests add small
 * files, run the collector or read the recorded inputs, and mostly compare keys. Some expectations
 * are snapshots from files_in(root), so decoys have to be added after the snapshot.
 */
#include "commands/paper_versions/inputs.h"

#include <gmock/gmock.h>

#include "support/checks.h"
#include "support/papers.h"

namespace orvanta::test {
namespace {

using namespace paper_versions;
using namespace testing;

class Inputs : public Test {
 protected:
  void touch(const Texts& names) {
    for (const std::string& name : names) put_file(root / name);
  }

  static Texts keys(const InputMap& inputs) {
    Texts names;
    for (const auto& [key, file] : inputs) names.push_back(key);
    return names;
  }

  PaperInputs collect(Companions companions = Companions::without) {
    return collect_paper_inputs(root, "main.tex", companions);
  }

  TempDir folder;
  // Lies one level below the temporary folder, so ../outside.tex is outside the workspace yet
  // inside that folder. Must follow folder, which it is built from.
  Path root = put_file(folder.path() / "workspace/main.tex").parent_path();
};

TEST_F(Inputs, FollowEveryKindOfCommandAndNothingElse) {
  // The % hides unused.sty but not a.sty on the next line, and \endinput and \end{document} each
  // cut off an \input{late}. Names in part/one.tex resolve against part/, the folder given to
  // \subimport.
  const FileTexts sources{
      {"main.tex", R"(\documentclass{own}\usepackage{amsmath, % unused,
  a}\subimport{part/}{one}\includegraphics{plot}\includesvg{logo}\includepdf{form}
\inputminted[linenos]{c} % code
  {x.c}\lstinputlisting{y.py}\bibliographystyle{style}\bibliography{refs}
\input{../outside}\input{link}\input{.hidden/h}\input{/etc/passwd}\end{figure}\end{document}\input{late})"},
      {"own.cls", R"(\RequirePackage{b}\graphicspath{{art/}}\DeclareGraphicsExtensions{.png,.pdf})"},
      {"part/one.tex", R"(\input{two}\includegraphics{near.jpg}\endinput\input{late})"}};
  const Texts leaves{"a.sty",        "b.sty", "art/plot.png", "logo.svg",  "form.pdf", "part/near.jpg",
                     "part/two.tex", "x.c",   "y.py",         "style.bst", "refs.bib"};
  put_files(root, sources);
  touch(leaves);
  const Texts expected = files_in(root);
  touch({"unused.sty", "plot.pdf", "logo.png", "late.tex", "figure", ".hidden/h.tex", "../outside.tex"});
  // The target exists, so link.tex is not left out merely for being broken.
  std::filesystem::create_symlink("../outside.tex", root / "link.tex");

  EXPECT_EQ(keys(collect().inputs), expected);
}

TEST_F(Inputs, TheEvidenceBibliographyTakesTheNameThatTheSourceUses) {
  put_files(root, {{"main.tex", "\\bibliography{references}"}, {"evidence/references.bib", ""}});
  EXPECT_THAT(collect().inputs, ElementsAre(Key("main.tex"), Pair("references.bib", root / "evidence/references.bib")));
}

TEST_F(Inputs, CompanionsAreWhatAFigureWasDrawnFrom) {
  put_files(root, {{"main.tex", "\\includegraphics{figures/a/plot}"},
                   {"scripts/a/plot.py", R"x(SETTINGS = json.loads(r"""{"dataPath": "data/\u6f6e.CSV"}""")
load('near.npy', "notes.txt", "../../../outside.csv"))x"}});
  touch({"figures/a/plot.pdf", "figures/a/plot.svg", "data/潮.CSV", "scripts/a/near.npy", "main.docx"});
  const Texts expected = files_in(root);
  touch({"notes.txt", "../outside.csv"});

  EXPECT_EQ(keys(collect(Companions::with).inputs), expected);
  EXPECT_THAT(keys(collect().inputs), ElementsAre("figures/a/plot.pdf", "main.tex"));
}

TEST_F(Inputs, RefuseWhatCannotBeKeptWhole) {
  const auto failure = [&](const char* main) {
    return error_of([&] { collect_paper_inputs(root, main, Companions::with); });
  };
  touch({".draft/main.tex"});
  EXPECT_EQ(failure(" "), "请选择论文 TeX 主文件");
  EXPECT_EQ(failure(".draft/main.tex"), "无法在论文工作区中验证 TeX 主文件路径");

  put_file(root / "main.tex", "\\usepackage{1}");
  // Each style asks for the next and for 1.sty again, so the walk must survive cycles. main.tex
  // with 256 styles passes; 257.sty, which 256.sty already names, is one too many.
  for (int i = 1; i <= 256; ++i) put_file(root / fmt::format("{}.sty", i), fmt::format("\\usepackage{{{},1}}", i + 1));
  EXPECT_EQ(failure("main.tex"), "(no error)");
  touch({"257.sty"});
  EXPECT_EQ(failure("main.tex"), "论文包含的 TeX 和样式文件数量超限");
}

TEST_F(Inputs, RecordedOnesComeFromTheRecordElseFromTheRecorder) {
  touch({"main.aux", "main.pdf", "figs/a.pdf", "a.bib"});
  // a.pdf is relative to PWD, whose line ends in a carriage return, and so becomes figs/a.pdf.
  // main.pdf is both read and written, and is no input.
  put_file(root / "main.fls", fmt::format("PWD {0}/figs\r\nINPUT a.pdf\nINPUT {0}/main.tex\nINPUT ../main.aux\n"
                                          "INPUT /etc/passwd\nINPUT ../main.pdf\nOUTPUT {0}/main.pdf\n",
                                          root));
  // An object is not a list of names, so main.fls is used instead.
  put_file(root / ".main.tex.nerith-inputs.json", "{}");
  EXPECT_THAT(keys(read_recorded_inputs(root, "main.tex")), ElementsAre("figs/a.pdf", "main.tex"));
  put_file(root / ".main.tex.nerith-inputs.json", R"(["a.bib", "missing.png", "/etc/passwd"])");
  EXPECT_THAT(keys(read_recorded_inputs(root, "main.tex")), ElementsAre("a.bib"));
}

TEST_F(Inputs, TheFingerprintKeepsItsStoredFormAndIgnoresThePdf) {
  put_files(root, {{"main.tex", "abc"}, {"main.pdf", "anything"}});
  EXPECT_EQ(collect().pdf_rel, "main.pdf");
  // A fixed digest: changing what is hashed, or how, would break the match with fingerprints
  // already stored.
  EXPECT_EQ(compute_inputs_fingerprint(collect()), "4c4e08bb7b7ffd252f1980c764d6b2ab3a5f06d61ca7894351557d74a2c812e6");
}

}  // namespace
}  // namespace orvanta::test
