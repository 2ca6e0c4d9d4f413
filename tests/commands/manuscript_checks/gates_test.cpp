/*
 * Writes small manuscripts into a temporary workspace, runs run_integrity_gates over them and
 * compares the report. check() does both steps, and findings() turns each issue into one line of
 * text, so a test can compare the complete list, including its order. One test raises many
 * findings at once, another gathers constructs that look like flaws and must raise none, and the
 * rest cover graphics, compile logs, citations and the choice of the main file.
 */
#include "commands/manuscript_checks/gates.h"

#include <gmock/gmock.h>

#include "support/checks.h"
#include "support/papers.h"

namespace orvanta::test {
namespace {

using namespace manuscript_checks;
using namespace testing;

class Gates : public Test {
 protected:
  IntegrityReport check(const FileTexts& files) {
    put_files(root, files);
    return run_integrity_gates(root);
  }

  static Texts findings(const IntegrityReport& report) {
    Texts lines;
    for (const IntegrityIssue& issue : report.issues) {
      // An issue with a line must also name its file, since both are read together. One with
      // neither is shown as "-".
      const std::string place = issue.line ? fmt::format("{}:{}", *issue.file, *issue.line) : issue.file.value_or("-");
      lines.push_back(fmt::format("{} {} {} {}", enum_name(issue.severity), issue.code, place, issue.message));
    }
    return lines;
  }

  TempDir folder;
  // Initialised from folder, so it must stay declared after it.
  Path root = folder.path();
};

TEST_F(Gates, AFlawedManuscriptRaisesEachFindingInOrder) {
  const IntegrityReport report = check({
      {"main.tex", R"(\input{gone}\input{ch}\input{huge}
\label{a}\label{Fig:idle}\cite{zeta, known}
\includegraphics{plot}\includegraphics{plot}
\\section{Doubled}
  Results [todo: add] % [TBD
\bibliography{refs})"},
      {"ch.tex", "\\input{main}\n\\label{a}\\label{a}\\cref{a,nowhere}\\nocite{alpha}"},
      {"huge.tex", std::string(kMaxSourceBytes + 1, ' ')},
      {"refs.bib", "@a{known,}@a{twice,}@a{twice,}@a{twice,}"},
      {"main.log", "Overfull \\hbox (9pt too wide) at line 2\nLaTeX Warning: Float too large\nMissing character: x"},
      {std::string(kClaimLedgerFile),
       R"({"claims": [{"status": "contradicted"}, {"status": "unverified"}, {"status": "Unverified"}, 3]})"},
  });
  // The order is part of the check: problems of the sources come first, then bibliography, compile
  // log, claims, citations and the missing PDF. Missing citations are sorted by key, so alpha
  // precedes zeta although main.tex is the root.
  EXPECT_EQ(
      findings(report),
      (Texts{
          "blocking MISSING_TEX_INPUT main.tex:1 找不到工作区 TeX 文件: gone",
          "blocking CYCLIC_TEX_INPUT ch.tex:1 TeX 文件循环引用: main",
          "blocking UNREADABLE_TEX_INPUT main.tex:1 无法读取 TeX 文件: huge",
          "blocking MISSING_FIGURE main.tex:3 正文引用了不存在的图表文件: plot",
          R"(warning DOUBLE_BACKSLASH_COMMAND main.tex:4 疑似双反斜杠转义错误 `\\section{`（请改用 edit/apply_patch，勿用 PowerShell/sed 正则替换 .tex）)",
          "warning UNFILLED_PLACEHOLDER main.tex:5 存在待补占位符: Results [todo: add]",
          R"(warning DUPLICATE_LABEL ch.tex:2 重复定义 \label{a}（首次出现于 main.tex:L2）)",
          R"(warning DANGLING_REF ch.tex:2 交叉引用 \ref{nowhere} 找不到对应的 \label{nowhere})",
          R"(warning UNREFERENCED_FLOAT_LABEL main.tex:2 图表标签 \label{Fig:idle} 在正文中从未被引用)",
          "warning DUPLICATE_BIB_KEY - 参考文献库中存在重复 BibTeX 键: twice",
          R"(warning LATEX_OVERFULL_BOX - 编译日志存在 1 处 Overfull \hbox / 0 处 Overfull \vbox 排版溢出（示例：Overfull \hbox (9pt too wide) at line 2）)",
          "warning LATEX_FLOAT_WARNING - 编译日志存在 1 处浮动体尺寸或定位告警",
          "warning LATEX_MISSING_GLYPH - 编译日志存在 1 处缺字（Missing character），请检查 XeLaTeX/字体配置",
          "blocking CONTRADICTED_CLAIM - 证据账本中仍有 1 条与原文/数据矛盾的主张未修订",
          "warning UNVERIFIED_CLAIM - 证据账本中仍有 1 条待核验主张",
          R"(blocking UNVERIFIED_CITATION ch.tex:2 正文引用 \cite{alpha} 不在本稿参考文献中)",
          R"(blocking UNVERIFIED_CITATION main.tex:2 正文引用 \cite{zeta} 不在本稿参考文献中)",
          "warning NOT_COMPILED main.tex 本稿尚未生成 PDF，请运行编译核验",
      }));

  Json totals = report;
  // The last issue concerns a whole file. A field without a value is left out of the JSON, not
  // written as null.
  EXPECT_FALSE(totals["issues"].items().back().contains("line"));
  totals.erase("issues");
  // The 7 blocking findings and 11 warnings make up the 18 lines above. Cited keys are zeta, known
  // and alpha, with \nocite counted; of these only known is in the bibliography. Its four entries
  // have two distinct keys.
  EXPECT_EQ(totals, R"({"passed": false, "blocking_count": 7, "warning_count": 11, "bib_entry_count": 2,
      "cited_key_count": 3, "verified_citation_count": 1, "missing_citations": ["alpha", "zeta"],
      "unused_citations": ["twice"], "missing_figures": ["plot"], "placeholder_count": 1,
      "placeholders": ["main.tex:L5 Results [todo: add]"], "has_brief": false, "has_plan": false,
      "has_main_tex": true, "has_compiled_pdf": false})"_json);
}

TEST_F(Gates, ASoundManuscriptPassesWithoutAFinding) {
  // Each line holds something that a simple search would report: #1 in a macro body, a comment
  // inside a citation list, a key given by a macro, a line break directly before \section, and
  // commands in a verbatim block. The graphics path is relative to the manuscript's folder, and
  // the bibliography is found in the evidence folder.
  const IntegrityReport report = check({
      {"manuscript/main.tex", R"(\newcommand{\c}[1]{\cite{#1}\ref{#1}\label{#1}\includegraphics{#1}}
\graphicspath{{../figures/}}
\citep[see][p.~3]{a, % dropped,
  b}\nocite{*}\cite{\key}
\includegraphics[width={1cm}]{plot}\label{fig:plot}\autoref{%
  fig:plot} % \cite{commented} [TODO
a\\\section{After a line break}
\begin{verbatim}
\\section{ \cite{example}
\end{verbatim}
\bibitem[B]{b}\bibliography{references})"},
      {"manuscript/main.pdf", ""},
      {"figures/plot.png", ""},
      {"evidence/references.bib", "@article{a,}@article{spare,}"},
      {"BRIEF.md", ""},
      {std::string(kClaimLedgerFile), "{broken"},
  });
  EXPECT_THAT(findings(report), IsEmpty());
  EXPECT_TRUE(report.passed && report.has_brief && report.has_compiled_pdf);
  // Key a comes from the .bib file and b from \bibitem.
  EXPECT_EQ(report.verified_citation_count, 2u);
  // The spare entry is not listed because \nocite{*} cites the whole bibliography.
  EXPECT_THAT(report.unused_citations, IsEmpty());
}

TEST_F(Gates, DeclaredExtensionsReplaceTheUsualOnes) {
  const IntegrityReport report =
      check({{"main.tex",
              R"(\includegraphics{z}\includegraphics{b}\includegraphics{a.jpg}\DeclareGraphicsExtensions{png,.tif})"},
             {"z.png", ""},
             {"b.tif", ""},
             {"a.tif", ""}});
  // The declaration applies although it follows the graphics. Its entries are used as written:
  // ".tif" finds b.tif, but "png" has no dot and so does not lead to z.png. A name with its own
  // extension gets no substitute, so a.tif does not serve for a.jpg.
  EXPECT_EQ(report.missing_figures, (Texts{"a.jpg", "z"}));
}

TEST_F(Gates, AFailedLastCompileBlocksWithItsFirstError) {
  // Only the first error of a log is reported. An error in a workspace file is given that file and
  // line; one in a class file outside the workspace has no place, and its path goes into the
  // message. A log without any error still means failure if no pages came out.
  const std::pair<std::string, std::string> cases[] = {
      {"(./main.tex (./ch.tex\n./ch.tex:3: Undefined control sequence.\nl.3 \\foo\n\n./ch.tex:4: Missing $ inserted.",
       "blocking LATEX_COMPILE_FAILED ch.tex:3 最近一次编译失败: Undefined control sequence."},
      {"(./main.tex (/texmf/thuthesis.cls\n/texmf/thuthesis.cls:53: Class thuthesis Error: XeLaTeX is required.",
       "blocking LATEX_COMPILE_FAILED - 最近一次编译失败: /texmf/thuthesis.cls Line 53: Class thuthesis Error: XeLaTeX "
       "is required."},
      {"(./main.tex (./main.aux) )\nNo pages of output.",
       "blocking LATEX_COMPILE_FAILED - 最近一次编译失败: No pages of output."},
  };
  for (const auto& [log, finding] : cases) {
    // A PDF is present in each case, so its existence alone must not count as a successful
    // compile.
    const IntegrityReport report =
        check({{"main.tex", "\\input{ch}"}, {"ch.tex", "Text."}, {"main.pdf", "%PDF"}, {"main.log", log}});
    EXPECT_EQ(findings(report), Texts{finding});
    EXPECT_FALSE(report.passed);
  }
}

TEST_F(Gates, FindsGraphicsThatComeWithTexAndReadsRevtexCitations) {
  // The first two images are not in the workspace but come with the TeX installation, with or
  // without an extension. A name that starts with a dash must be taken as a file name, not as an
  // option, and a path with folders is not looked up there. In the \cite, commas inside the
  // bracketed notes do not separate keys, and the stars and notes are removed, which leaves feyn54
  // and epr.
  const IntegrityReport report = check({
      {"main.tex", R"(\includegraphics{example-image-a}\includegraphics[width=3cm]{example-image-b.pdf}
\includegraphics{-version}\includegraphics{../mwe/example-image-c}
\cite{[See, for one, ][]feyn54,*[The classical treatment of ][ is a relative classic]epr, {\relax}}\bibliography{refs})"},
      {"main.pdf", ""},
      {"refs.bib", "@article{feyn54,}@article{epr,}"},
  });
  EXPECT_EQ(report.missing_figures, (Texts{"-version", "../mwe/example-image-c"}));
  EXPECT_EQ(report.cited_key_count, 2u);
  EXPECT_THAT(report.missing_citations, IsEmpty());
}

TEST_F(Gates, SaySoWhenNoFileIsNamedAndSeveralCouldBeTheManuscript) {
  // Only files with a \documentclass are candidates, so notes.tex is not offered in the message.
  put_files(root, {{"bare_conf.tex", "\\documentclass{IEEEtran}"},
                   {"bare_jrnl.tex", "\\documentclass{IEEEtran}"},
                   {"notes.tex", "Notes."}});
  EXPECT_EQ(error_of([&] { run_integrity_gates(root); }),
            "无法确定要核验的主稿：bare_conf.tex、bare_jrnl.tex 都可能是主文件，请指定其中一个");
  EXPECT_TRUE(run_integrity_gates(root, "bare_jrnl.tex").has_main_tex);

  create_dirs(root / "old");
  // With one candidate left in the top folder the choice is clear again; the copy in the subfolder
  // does not compete.
  std::filesystem::rename(root / "bare_jrnl.tex", root / "old/bare_jrnl.tex");
  EXPECT_TRUE(run_integrity_gates(root).has_main_tex);
}

TEST_F(Gates, AWorkspaceWithoutAManuscriptDoesNotPass) {
  const IntegrityReport report = check({});
  // The only finding is a warning, so passing takes more than having no blocking finding.
  EXPECT_FALSE(report.passed);
  EXPECT_EQ(Json(report.issues).dump(),
            R"([{"severity":"warning","code":"NO_MANUSCRIPT","message":"尚未生成论文主稿"}])");
}

}  // namespace
}  // namespace orvanta::test
