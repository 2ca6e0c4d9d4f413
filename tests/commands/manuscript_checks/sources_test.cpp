/*
 * Checks how a manuscript's files are found and joined: inputs are expanded into one text within
 * limits, bibliographies are located, and .aux files are read back. collect() writes a workspace
 * and gathers its sources, and problems() reduces the issues to code and place. The later tests
 * cover copying the evidence bibliography next to the paper and extracting BibTeX keys.
 */
#include <gmock/gmock.h>
#include <sys/resource.h>

#include <csignal>

#include "commands/manuscript_checks/aux_file.h"
#include "commands/manuscript_checks/bibliography.h"
#include "commands/manuscript_checks/paths.h"
#include "support/checks.h"
#include "support/papers.h"

namespace orvanta::test {
namespace {

using namespace manuscript_checks;
using namespace testing;

class Sources : public Test {
 protected:
  ManuscriptSources collect(const FileTexts& files) {
    put_files(root, files);
    return collect_manuscript_sources(root);
  }

  static Texts problems(const ManuscriptSources& sources) {
    Texts lines;
    // Usable only for issues that name a file and a line, as both are read.
    for (const auto& issue : sources.issues)
      lines.push_back(fmt::format("{} {}:{}", issue.code, *issue.file, *issue.line));
    return lines;
  }

  TempDir folder;
  // The workspace lies one level below the temporary folder, so that a test can place a file
  // outside it and still have it cleaned up with the rest.
  Path root = put_file(folder.path() / "workspace/README").parent_path();
};

TEST_F(Sources, AreFlattenedTheWayLatexReadsThem) {
  const auto sources = collect({{"main.tex", R"(\includeonly{./a.tex, % b,
c}1\include{a}2\include{b}3\input{%
  sub/x}4\input{a}\input{\macro}\end{document}\input{b})"},
                                {"a.tex", "A\\endinput lost"},
                                {"b.tex", "B"},
                                {"sub/x.tex", "X\\input{y}"},
                                {"sub/y.tex", "wrong folder"},
                                {"y.tex", "Y"}});
  // \includeonly allows a and c, as b is commented out, so nothing appears between 2 and 3.
  // \endinput cuts off "lost". The y asked for by sub/x.tex is looked up from the main file's
  // folder, which gives Y. A name made by a macro is left as it stands, and nothing after
  // \end{document} is read.
  EXPECT_EQ(sources.combined_text,
            "\\includeonly{./a.tex, % b,\nc}1\nA\n23\nX\nY\n\n4\nA\n\\input{\\macro}\\end{document}");
  EXPECT_THAT(sources.issues, IsEmpty());
  Texts names;
  for (const SourceFile& file : sources.files) names.push_back(make_relative_slash_path(root, file.path));
  // A file is listed after those it reads, and a.tex only once although it is read twice.
  EXPECT_EQ(names, (Texts{"a.tex", "y.tex", "sub/x.tex", "main.tex"}));
}

TEST_F(Sources, ACommandInsideAnIncludesArgumentsIsSkipped) {
  // Everything up to the end of the argument belongs to the outer command, so neither b.tex nor
  // \endinput takes effect.
  EXPECT_EQ(collect({{"main.tex", "<\\input[\\input{b}\\endinput]{a}>"}, {"a.tex", "A"}, {"b.tex", "B"}}).combined_text,
            "<\nA\n>");
}

TEST_F(Sources, NeverComeFromHiddenFoldersOrFromOutside) {
  // The link itself lies inside the workspace, but its target does not, so the target has to be
  // checked.
  std::filesystem::create_symlink(put_file(folder.path() / "secret.tex", "leak"), root / "link.tex");
  const std::string main = "\\input{../secret}\n\\input{link}\n\\input{.private/a}\n\\input{data.csv}";
  const auto sources = collect({{"main.tex", main}, {".private/a.tex", "leak"}, {"data.csv", "leak"}});
  // An input that is refused stays in the text as written, and nothing of the file shows up.
  EXPECT_EQ(sources.combined_text, main);
  EXPECT_THAT(problems(sources), AllOf(SizeIs(4), Each(StartsWith("MISSING_TEX_INPUT main.tex:"))));
}

TEST_F(Sources, AreBoundedInDepthCountAndSize) {
  for (int level = 1; level <= 32; ++level)
    put_file(root / fmt::format("{}.tex", level), fmt::format("\\input{{{}}}", level + 1));
  // main.tex and 1.tex to 31.tex make 32 levels. 32.tex exists, so it is the depth limit and not a
  // missing file that is reported.
  EXPECT_THAT(problems(collect({{"main.tex", "\\input{1}"}})), ElementsAre("TEX_INPUT_LIMIT 31.tex:1"));

  std::string many;
  for (int i = 0; i < 257; ++i) many += "\\input{a}\n";
  // 256 inputs are expanded and the 257th is refused, even though they all name the same empty
  // file.
  EXPECT_THAT(problems(collect({{"main.tex", many}, {"a.tex", ""}})), ElementsAre("TEX_INPUT_LIMIT main.tex:257"));
  // a.tex now reads itself, which gives 257 problems for each time it is read. Four readings would
  // already exceed 1000, where the list stops.
  EXPECT_EQ(collect({{"main.tex", many}, {"a.tex", many}}).issues.size(), 1000);

  // Forty characters are four inputs of ten. Three readings of the largest allowed file succeed
  // and the fourth is refused, while the joined text stops at the size of one.
  const auto large = collect({{"main.tex", many.substr(0, 40)}, {"a.tex", std::string(kMaxSourceBytes, 'x')}});
  EXPECT_THAT(problems(large), ElementsAre("UNREADABLE_TEX_INPUT main.tex:4"));
  EXPECT_EQ(large.combined_text.size(), kMaxSourceBytes);
  EXPECT_EQ(error_of([&] {
              collect({{"main.tex", std::string(kMaxSourceBytes + 1, 'x')}});
            }),
            fmt::format("无法读取 TeX 主文件 {}/main.tex", root));
}

TEST_F(Sources, DeclareTheirBibliographies) {
  const auto sources =
      collect({{"manuscript/main.tex", "\\bibliography{a,% b,\nreferences,a.bib}\\addbibresource{c.bib.txt}"},
               {"manuscript/a.bib", "A"},
               {"manuscript/b.bib", "B"},
               {"manuscript/c.bib.txt", "C"},
               {"evidence/references.bib", "E"}});
  // b is commented out, a.bib is the same file as a, and c.bib.txt is not accepted. No
  // references.bib lies next to the paper, so the one in the evidence folder is used.
  EXPECT_EQ(concat_tex_sources(find_bibliography_files(sources)), "A\nE\n");
}

TEST_F(Sources, TheAuxFilesOfARealCompileGiveNumbersTitlesAndPages) {
  const auto sources = collect(
      {{"main.tex", article("\\section*{Unnumbered}\\section{Tides \\& \\emph{Waves}}\\label{a}\\include{ch/b}",
                            "\\usepackage{hyperref}")},
       {"ch/b.tex", "x\\begin{figure}\\caption{A~buoy}\\label{f}\\end{figure}\\begin{table}\\caption{T}\\end{table}"},
       {"stray.aux", "\\newlabel{stray}{{1}{1}}"}});
  // Needs pdflatex, whose real .aux files are the input here. \include starts a new page, which
  // puts the figure on page 2, and hyperref supplies the titles and anchors.
  output_of("pdflatex", {"-interaction=batchmode", "main.tex"}, root);
  // stray.aux belongs to no source, so its label is ignored, and the file naming itself must not
  // loop. The label on page iv is dropped because that is no plain number. Of the two definitions
  // of bare the later wins, with +7 read as 7.
  put_file(root / "main.aux", read_text(root / "main.aux") + R"(\@input{stray.aux}\@input{main.aux}
\newlabel{roman}{{1}{iv}}\newlabel{bare}{{1}{1}}\newlabel{bare}{{2}{+7}})");

  const AuxData aux = read_manuscript_aux(sources);
  EXPECT_THAT(aux.sections, ElementsAre(FieldsAre("1", "Tides & Waves", "section.1", 1)));
  EXPECT_THAT(aux.figures, ElementsAre(FieldsAre("1", "A buoy", "figure.1", 2)));
  EXPECT_THAT(aux.labels, ElementsAre(Key("a"), Pair("bare", FieldsAre("2", std::nullopt, std::nullopt, 7)),
                                      Pair("f", FieldsAre("1", "A buoy", "figure.1", 2))));
}

TEST_F(Sources, TheEvidenceBibliographySeedsAMissingOneOnce) {
  const Path paper = put_file(root / "manuscript/main.tex").parent_path();
  copy_evidence_bibliography(root, paper);
  EXPECT_EQ(files_in(paper), Texts{"main.tex"});

  // The first pass creates the copy. The second finds it there and keeps it, although the evidence
  // has changed since.
  for (const char* evidence : {"first", "grown"}) {
    put_file(root / kEvidenceBibliography, evidence);
    copy_evidence_bibliography(root, paper);
    EXPECT_EQ(read_text(paper / "references.bib"), "first");
  }
  EXPECT_EQ(files_in(paper), (Texts{"main.tex", "references.bib"}));
}

TEST_F(Sources, ASeedThatFailsMidwayLeavesNoPartialBibliography) {
  put_file(root / kEvidenceBibliography, std::string(100'000, 'x'));
  rlimit usual{};
  getrlimit(RLIMIT_FSIZE, &usual);
  // Only the soft limit is lowered. The hard limit keeps its value, so the soft one can be raised
  // again afterwards.
  const rlimit small{50'000, usual.rlim_max};
  // Writing past the limit raises this signal, which by default ends the process. Ignored, it lets
  // the write fail with an error that can be reported.
  std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  const std::string error = error_of([&] { copy_evidence_bibliography(root, root); });
  // The limit holds for the whole process, so it is restored before the assertions run.
  setrlimit(RLIMIT_FSIZE, &usual);

  EXPECT_THAT(error, StartsWith(fmt::format("写入参考文献 {}/references.bib 失败: ", root)));
  // The write broke off halfway, yet neither a partial references.bib nor a temporary file is
  // left.
  EXPECT_EQ(files_in(root), (Texts{"README", "evidence/references.bib"}));
}

TEST(BibtexKeys, ComeOnlyFromWholeEntryHeads) {
  // A key counts only if a comma follows it on the same line, so "split" and "closed" are left
  // out. @String and @COMMENT are not entries. The keys come back sorted, with alpha2020 once
  // although it occurs twice.
  EXPECT_THAT(parse_bibtex_keys("@article{alpha2020, a@b.c} @BOOK\n(Beta-99 ,) @{bare,} @String{s,} @COMMENT{c,}"
                                "@misc{split\n,} @misc{closed}, @misc{ ,} @misc{alpha2020,} @misc"),
              ElementsAre("Beta-99", "alpha2020", "bare"));
}

}  // namespace
}  // namespace orvanta::test
