/*
 * Runs the paper-writing tools on a workspace under root, from adding a reference to compiling,
 * rendering and auditing the manuscript. The tools hand work to each other through files: a
 * reference yields a cite key, a metrics file yields macros, main.tex uses both, and the compiled
 * PDF is then read and rendered. Other tests plant files first and check which ones a tool
 * changes, refuses or leaves alone. The compile and text checks run real programs, so a LaTeX
 * installation and pdftotext must be present.
 */
#include "commands/tool_server/tool_test.h"
#include "commands/tool_server/tools/page_ranges.h"
#include "platform/process.h"

namespace orvanta::literature {
namespace {

using PaperTools = ToolTest;

std::string document(std::string_view body, std::string_view preamble = "") {
  return fmt::format("\\documentclass{{article}}\n{}\n\\begin{{document}}\n{}\n\\end{{document}}\n", preamble, body);
}

TEST_F(PaperTools, CarryAPaperFromASearchToItsRenderedPages) {
  put_file(root / "data/metrics.json", R"({"test": {"acc_top1": 0.91234}})");
  publish("10.1234/sparse", "Sparse Attention", "Lovelace");
  internet.serve(kOpenAlex, works({work("W1", "Sparse Attention", {{"doi", "https://doi.org/10.1234/sparse"}})}));

  const Json found =
      tools.call("nerith_search_online_papers", {{"query", "sparse"}, {"sources", Json::array({"openalex"})}});
  const Json added = tools.call("nerith_add_verified_ref", {{"doi_or_title", found["papers"][0]["doi"]}});
  // No manuscript exists yet, so the entry goes to evidence/. The document below names only
  // "references", and the compile has to find it there.
  EXPECT_EQ(added["bib_path"], "evidence/references.bib");
  const Json synced = tools.call("nerith_sync_metrics_tex", {{"metrics_file", "data/metrics.json"}, {"decimals", 2}});
  // Written only now because the macro name and the cite key come from the two replies above.
  put_file(
      root / "manuscript/main.tex",
      document(fmt::format("We reach {} \\cite{{{}}}.\\newpage\\bibliographystyle{{plain}}\\bibliography{{references}}",
                           synced["macros"]["test.acc_top1"]["macro"].text(), added["cite_key"].text()),
               "\\input{../generated/metrics_macros.tex}"));

  const Json compiled = tools.call("nerith_compile_latex");
  // The \newpage puts the bibliography on a page of its own, which makes two pages.
  expect_members(compiled,
                 R"({"success": true, "compiler_used": "xelatex", "page_count": 2, "paper_version_error": null})"_json);
  EXPECT_EQ(compiled["paper_version"]["number"], 1);
  // Shows that both inputs reached the PDF: 0.91234 rounded to two decimals, and the citation
  // resolved to [1] with its author.
  EXPECT_THAT(run_process({.program = "pdftotext", .args = {compiled["pdf_path"].text(), "-"}}).out,
              AllOf(HasSubstr("We reach 0.91[1]"), HasSubstr("Lovelace")));
  expect_members(tools.call("nerith_run_integrity_gates"), R"({"passed": true, "verified_citation_count": 1})"_json);

  // A leftover preview of page 9. The PDF has two pages, so "2,7-9" yields page 2 alone, and the
  // old image must be neither reported nor kept.
  put_file(root / ".nerith/preview/page-09.png");
  const Json pages = tools.call("nerith_render_pdf_pages", {{"pages", "2,7-9"}, {"dpi", 1}})["rendered_pages"];
  EXPECT_THAT(column(pages, "path"), ElementsAre(".nerith/preview/page-02.png"));
  EXPECT_GT(pages[0]["height"].as_int(), pages[0]["width"].as_int());
  EXPECT_EQ(list_dir(root / ".nerith/preview").size(), 1);
  EXPECT_THAT(tools.error("nerith_render_pdf_pages", {{"pages", "5"}}), StartsWith("未能渲染出任何 PDF 页面"));
  EXPECT_TRUE(is_file(root / tools.call("nerith_prepare_latex_format")["main_file"].text()));
}

TEST_F(PaperTools, ACompileReportsItsErrorsAndCountsEachWarningOnceOverTheWholeLog) {
  std::string body = "\\hbox to 1pt{too wide}\n";
  // The overfull box is logged before these 600 lines, so a count taken from the end of the log
  // would miss it.
  for (int line = 0; line < 600; ++line) body += "\\typeout{a line that pushes the warning out of the log's tail}\n";
  put_file(root / "main.tex", document(body));
  EXPECT_EQ(tools.call("nerith_compile_latex", {{"compiler", "pdflatex"}})["warning_summary"]["overfull_hbox"], 1);
  put_file(root / "main.tex", document("\\hbox to 1pt{too wide}\n\\nosuchcommand"));
  const Json failed = tools.call("nerith_compile_latex", {{"compiler", "pdflatex"}});
  expect_members(failed, R"({"success": false, "hint": null, "paper_version": null})"_json);
  expect_members(failed["diagnostics"][0], R"({"file": "main.tex", "line": 5})"_json);
  EXPECT_EQ(failed["warning_summary"]["overfull_hbox"], 1);
}

TEST_F(PaperTools, TheAgentsCompileCannotReadAHiddenFileIntoItsLog) {
  const Path key = put_file(app.home() / ".ssh/id_rsa", "SECRET-KEY-LINE");
  // TeX code that prints the first line of the key file to the log, or NO-KEY if the file cannot
  // be opened.
  const std::string reader = fmt::format(
      "\\newread\\keyfile\\openin\\keyfile={} \\ifeof\\keyfile\\typeout{{NO-KEY}}\\else"
      "\\read\\keyfile to\\line\\typeout{{KEY:\\line}}\\fi",
      key.native());
  put_file(root / "manuscript/main.tex", document("Text." + reader));
  const Json compiled = tools.call("nerith_compile_latex", {{"compiler", "pdflatex"}});
  EXPECT_THAT(compiled.dump(), Not(HasSubstr("SECRET-KEY-LINE")));

  app.call("set_project_path", {{"path", root.native()}});
  // The same document compiled by the app's own command does print the line. This proves that the
  // reader code works, so the check above does not pass merely because TeX failed to run it.
  const Json own = app.call(
      "latex_compile",
      {{"directory", "manuscript"}, {"compiler", "pdflatex"}, {"mainFile", "main.tex"}, {"args", Json::array()}});
  EXPECT_THAT(own["log"].text(), HasSubstr("KEY:SECRET-KEY-LINE"));
}

TEST_F(PaperTools, AReplyListsTheKeysOfEveryObjectInOrder) {
  // The undefined reference makes sure that there is at least one issue to inspect.
  put_file(root / "manuscript/main.tex", document("See Figure~\\ref{missing}."));
  // Taken as raw text because the order of keys as sent is what counts here.
  const std::string reply = tools.text("nerith_run_integrity_gates", {{"include_chktex", false}});
  std::vector<std::string> keys;
  for (const std::string_view line : split_lines(reply)) {
    const std::string_view trimmed_line = trim(line);
    if (!trimmed_line.starts_with('"')) continue;
    const size_t end = trimmed_line.find("\": ");
    // For "code": the closing quote is at index 5, and four characters from index 1 give code.
    if (end != trimmed_line.npos) keys.emplace_back(trimmed_line.substr(1, end - 1));
  }
  const Json issue = tools.call("nerith_run_integrity_gates", {{"include_chktex", false}})["issues"][0];
  ASSERT_TRUE(issue.is_object());
  std::vector<std::string> issue_keys;
  for (const auto& [key, value] : issue.members()) issue_keys.push_back(key);
  // Looks for the issue's keys as one unbroken run among all keys of the reply. An empty result
  // means that the run was not found.
  const auto first = std::ranges::search(keys, issue_keys);
  EXPECT_FALSE(first.empty()) << reply;
}

TEST_F(PaperTools, ChktexAddsTenHintsAndNeverTakesAFileNameForAnOption) {
  std::string body;
  for (int line = 0; line < 12; ++line) body += "Wait for it...\n";
  // Read as an option, -omain.tex would tell ChkTeX to write its output to main.tex, and the text
  // "kept" would be lost.
  put_file(root / "paper/main.tex", "kept");
  put_file(root / "paper/-omain.tex", document(body));
  const Json plain =
      tools.call("nerith_run_integrity_gates", {{"main_file", "paper/-omain.tex"}, {"include_chktex", false}});
  const Json linted = tools.call("nerith_run_integrity_gates", {{"main_file", "paper/-omain.tex"}});
  EXPECT_EQ(linted["warning_count"], plain["warning_count"].as_int().value() + 10);
  expect_members(linted["issues"].items().back(),
                 R"({"code": "CHKTEX_11", "file": "paper/-omain.tex", "line": 13})"_json);
  EXPECT_EQ(read_text(root / "paper/main.tex"), "kept");
}

TEST_F(PaperTools, RefuseWhatTheyCannotDoAndWriteNothing) {
  put_file(root / "m.json", R"({"a": 1})");
  // Holds a list and a null only, so there is no scalar to export.
  put_file(root / "lists.json", R"({"a": [1], "b": null})");
  // The long texts sit just above their limits: 16385 characters against 16 KB and 4097 against 4
  // KB. The 7 MiB claim must still reach the tool to be refused by its own limit. Backslashes
  // become slashes before a path is checked, as the expected messages show. A status is not
  // trimmed, so " partial" is unknown.
  const std::tuple<const char*, Args, const char*> cases[] = {
      {"nerith_add_verified_ref",
       {{"doi_or_title", "10.1234/invented"}, {"bibtex_fallback", "no entry"}},
       "拒绝写入未核验文献"},
      {"nerith_compile_latex", {}, "当前工作区未找到可编译的 .tex 主文件"},
      {"nerith_render_pdf_pages", {{"pdf_path", "..\\a.pdf"}}, "非法 pdf_path 路径: ../a.pdf"},
      {"nerith_sync_metrics_tex", {{"metrics_file", "/etc/passwd"}}, "非法 metrics_file 路径: /etc/passwd"},
      {"nerith_sync_metrics_tex", {{"metrics_file", "lists.json"}}, "未在 JSON 中找到可导出的标量数值"},
      {"nerith_sync_metrics_tex", {{"metrics_file", "m.json"}, {"output_tex", "m.TEX"}}, "output_tex 必须是"},
      {"nerith_sync_metrics_tex",
       {{"metrics_file", "m.json"}, {"output_tex", ".orvanta-paper-versions/1/m.tex"}},
       "历史论文版本为只读文件"},
      {"nerith_upsert_claim", {{"id", std::string(49, 'x')}, {"claim", "x"}}, "id 不能为空"},
      {"nerith_upsert_claim", {{"id", "C"}, {"claim", "x"}, {"status", " partial"}}, "不支持的 status:  partial"},
      {"nerith_upsert_claim", {{"id", "C"}, {"claim", "x"}, {"artifact_path", "..\\x"}}, "非法 artifact_path: ../x"},
      {"nerith_upsert_claim", {{"id", "C"}, {"claim", std::string(7 << 20, 'x')}}, "claim 超过 8 KB 上限"},
      {"nerith_upsert_claim",
       {{"id", "C"}, {"claim", "x"}, {"excerpt", std::string(16 * 1024 + 1, 'x')}},
       "excerpt 超过 16 KB 上限"},
      {"nerith_upsert_claim",
       {{"id", "C"}, {"claim", "x"}, {"limitations", std::string(4097, 'x')}},
       "limitations 超过 4 KB 上限"},
      {"nerith_search_online_papers", {{"query", " "}}, "query 不能为空"},
      {"nerith_snowball_graph", {{"positive_seeds", R"(["a title", {}])"_json}}, "positive_seeds 不能为空"},
      {"nerith_fetch_paper_fulltext", {{"query", "x"}}, "请至少提供 title、doi 或 arxiv_id 之一"},
      {"nerith_search_local_library", {{"query", "x"}, {"project_id", "unknown"}}, "研究项目不存在"},
  };
  for (const auto& [tool, args, refusal] : cases) EXPECT_THAT(tools.error(tool, args), StartsWith(refusal));
  // Only the two JSON files from above remain, so no refused call left a file or folder behind.
  EXPECT_EQ(list_dir(root).size(), 2);
}

TEST_F(PaperTools, PapersThatShareAKeyGetTheirOwnAndNotesSurvive) {
  // Neither title nor author has Latin letters, and the two papers end up with the same base key.
  publish("10.1234/one", "深度学习", "王");
  publish("10.1234/two", "图神经网络", "李");
  put_file(root / "manuscript/references.bib", "@book{old, title={Old}}\n");
  const auto add = [&](const char* doi, Json summary = {}) {
    return tools.call("nerith_add_verified_ref", {{"doi_or_title", doi}, {"note_summary", summary}});
  };
  const Json first = add("10.1234/one");
  // There is no evidence folder yet, so the entry goes to the manuscript's file and no note is
  // written.
  expect_members(first, R"({"status": "added", "bib_path": "manuscript/references.bib", "note_path": null})"_json);

  // From here on both bibliographies exist. The next entry must go into both, and its key must
  // avoid the first paper's, which only the manuscript's file holds.
  put_file(root / "evidence/references.bib");
  const Json second = add("10.1234/two");
  EXPECT_EQ(second["cite_key"], first["cite_key"].text() + "-2");
  for (const char* file : {"evidence/references.bib", "manuscript/references.bib"}) {
    EXPECT_THAT(read_text(root / file), HasSubstr(fmt::format("{{{},", second["cite_key"].text())));
  }

  // Replaces the generated note with the user's text. Adding the same DOI without a summary must
  // leave it alone; only a call with a summary writes the note again.
  const Path note = put_file(root / second["note_path"].text(), "my own words");
  expect_members(add("10.1234/two"), Json::object({{"status", "already_exists"}, {"cite_key", second["cite_key"]}}));
  EXPECT_EQ(read_text(note), "my own words");
  add("10.1234/two", "a new summary");
  EXPECT_THAT(read_text(note),
              AllOf(StartsWith("# 图神经网络\n"), HasSubstr("- **Year**: 2021\n"), HasSubstr("a new summary")));
}

TEST_F(PaperTools, AManuscriptAtTheRootKeepsItsBibliographyBesideIt) {
  publish("10.1234/one", "Sparse Attention", "Lovelace");
  // With main.tex at the root, the bibliography belongs at the root too, not in manuscript/ or
  // evidence/.
  put_file(root / "main.tex", document(""));
  expect_members(tools.call("nerith_add_verified_ref", {{"doi_or_title", "10.1234/one"}}),
                 R"({"bib_path": "references.bib", "note_path": null})"_json);
}

TEST_F(PaperTools, MetricsBecomeValidDistinctMacros) {
  // TeX command names take letters only, so "a-b" and "aB" both become AB and the second gets
  // DupA. The digit in the prefix E1x is dropped for the same reason. The line break in the third
  // key must vanish from the trailing comment, or \input{x} would start a line of its own and run.
  put_file(root / "m.json", R"({"a-b": 3, "aB": 3.0, "n\n\\input{x}": true, "note": " 50% a_b\\ ", "tiny": 1e-6})");
  tools.call("nerith_sync_metrics_tex", {{"metrics_file", "m.json"}, {"output_tex", "out\\m.tex"}, {"prefix", "E1x"}});
  EXPECT_THAT(read_text(root / "out/m.tex"), testing::EndsWith(R"(
\providecommand{\ExAB}{3} % a-b
\providecommand{\ExABDupA}{3.0} % aB
\providecommand{\ExNInputX}{true} % n \input{x}
\providecommand{\ExNote}{50\% a\_b\textbackslash{}} % note
\providecommand{\ExTiny}{1e-6} % tiny
)"));

  Json same_name;
  // Keys made only of dashes leave no letters, so all 450 fall back to the name Metric, and 400
  // are kept.
  for (size_t length = 1; length <= 450; ++length) same_name.set(std::string(length, '-'), 1.5e308);
  put_file(root / "m.json", same_name.dump());
  const Json macros = tools.call("nerith_sync_metrics_tex", {{"metrics_file", "m.json"}, {"decimals", 99}})["macros"];
  EXPECT_EQ(macros.members().size(), 400);
  // The first key has no suffix, lengths 2 to 27 take DupA to DupZ, and length 28 continues with
  // DupZA.
  EXPECT_EQ(macros[std::string(28, '-')]["macro"], "\\MetricDupZA");
  // 1.5e308 has 309 digits before the point, so the text must not be cut short. The 99 decimals
  // are reduced to 8.
  EXPECT_THAT(macros["-"]["value"].text(), testing::MatchesRegex("1[0-9]{308}\\.0{8}"));
}

TEST_F(PaperTools, TheAuditFindsDriftContradictionsAndMissingEvidence) {
  // Without a ledger the audit answers normally instead of failing.
  EXPECT_EQ(tools.call("nerith_audit_claims")["exists"], false);
  put_file(root / "run.json", "1");
  const auto upsert = [&](const char* id, const char* status, Args more = {}) {
    more.insert(more.end(), {{"id", id}, {"claim", "x"}, {"status", status}});
    return tools.call("nerith_upsert_claim", more)["action"];
  };
  upsert("E1", "supported", {{"evidence_type", "experiment_run"}, {"artifact_path", "run.json"}});
  upsert("C1", "supported", {{"source", "s"}, {"locator", "p.1"}, {"excerpt", " "}});
  // Must follow the upsert, which recorded the file as it was; the changed content is what counts
  // as drift.
  put_file(root / "run.json", "2");
  Json audit = tools.call("nerith_audit_claims");
  // A blank excerpt counts as missing, hence C1's incomplete receipt. Neither issue makes the
  // audit fail.
  EXPECT_THAT(column(audit["issues"], "code"), ElementsAre("ARTIFACT_DRIFT", "INCOMPLETE_LITERATURE_RECEIPT"));
  EXPECT_EQ(audit["pass"], true);

  // The id is trimmed, so this updates E1 and adds no third claim.
  EXPECT_EQ(upsert(" E1 ", "contradicted", {{"artifact_path", "gone.csv"}}), "updated");
  audit = tools.call("nerith_audit_claims");
  EXPECT_THAT(column(audit["issues"], "code"),
              ElementsAre("CONTRADICTED", "MISSING_ARTIFACT", "INCOMPLETE_LITERATURE_RECEIPT"));
  expect_members(
      audit, R"({"pass": false, "counts": {"supported": 1, "contradicted": 1, "partial": 0, "unverified": 0}})"_json);
}

TEST_F(PaperTools, TheLedgerLosesNoClaimAndReplacesNoForeignFile) {
  // All calls are started before any is awaited, so they can overlap. A ledger read and rewritten
  // without a lock would lose claims and total less than 50.
  std::vector<std::future<Json>> upserts;
  for (int i = 0; i < 50; ++i) {
    upserts.push_back(std::async([this, i] {
      return tools.call("nerith_upsert_claim", {{"id", std::to_string(i)}, {"claim", "x"}});
    }));
  }
  for (auto& upsert : upserts) upsert.get();
  EXPECT_EQ(tools.call("nerith_audit_claims")["total"], 50);

  // One content is not JSON, the other is valid JSON in a shape that the ledger does not use. Both
  // must be refused and stay exactly as they were.
  for (const char* content : {"{broken", R"({"claims": {"C1": "mine"}})"}) {
    const Path ledger = put_file(root / ".nerith/state/claim_ledger.json", content);
    EXPECT_THAT(tools.error("nerith_upsert_claim", {{"id", "C"}, {"claim", "x"}}),
                StartsWith("claim_ledger.json 格式无效: "));
    EXPECT_EQ(read_text(ledger), content);
  }
}

TEST(PageRanges, StopAtTwelvePagesAndNameWhatIsWrong) {
  using tool_server::parse_page_ranges;
  EXPECT_THAT(parse_page_ranges("5, 1 - 2,,5"), ElementsAre(1, 2, 5));
  // Pages 20 to 31 fill the limit of twelve, so parsing ends before the "x", which would otherwise
  // be refused.
  EXPECT_THAT(parse_page_ranges("20-4294967295,x"), testing::AllOf(testing::SizeIs(12), testing::Contains(31)));
  // The largest 32-bit value: a loop that steps past it in that type would wrap to 0 and not end.
  EXPECT_THAT(parse_page_ranges("4294967295"), testing::SizeIs(1));
  // A dash makes the input a range, so "-5" is reported as a bad range and not as a bad page.
  const std::pair<const char*, const char*> cases[] = {{"0", "页码必须从 1 开始"},
                                                       {"5-3", "页码范围必须从 1 开始且起止合法: 5-3"},
                                                       {"-5", "无效页码范围: -5"},
                                                       {"abc", "无效页码: abc"},
                                                       {",,", "未解析到有效页码: ,,"}};
  for (const auto& [selection, refusal] : cases)
    EXPECT_EQ(test::error_of([&] { parse_page_ranges(selection); }), refusal);
}

}  // namespace
}  // namespace orvanta::literature
