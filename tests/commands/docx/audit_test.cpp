// The formatting audit through its command: a clean manuscript scores 100 with the summary the user reads, a flawed
// one names each fault by its id, and the three checks it is built from (caption numbering, citations, the walk's
// own rules) are held to their tables of cases.
#include <gmock/gmock.h>

#include <set>

#include "base/text.h"
#include "commands/docx/audit/caption_numbering.h"
#include "commands/docx/audit/citations.h"
#include "docx_fixture.h"

namespace orvanta::test {
namespace {

using docx::CaptionKind;

Json text_node(std::string_view words) { return Json::object({{"type", "text"}, {"text", words}}); }

/// A paragraph of one text, with a role when one is given.
Json para(std::string_view words, std::string_view role = "", Json attrs = Json::object()) {
  if (!role.empty()) attrs.set("blockRole", role);
  Json made = Json::object({{"type", "paragraph"}, {"content", Json::array({text_node(words)})}});
  // Without attributes the key is left out, so a plain paragraph reaches the audit with no `attrs`
  // at all.
  if (!attrs.members().empty()) made.set("attrs", std::move(attrs));
  return made;
}

// The level is taken as JSON so that a case can pass one that is no whole number, such as 2.5.
Json heading(std::string_view words, Json level) {
  return Json::object({{"type", "heading"},
                       {"attrs", Json::object({{"level", std::move(level)}})},
                       {"content", Json::array({text_node(words)})}});
}

// Three states: no value leaves `threeLine` out, which the audit counts as a three-line table,
// while an explicit false makes a grid fault.
Json table(std::optional<bool> three_line) {
  Json made = Json::object({{"type", "table"}, {"content", Json::array()}});
  if (three_line) made.set("attrs", Json::object({{"threeLine", *three_line}}));
  return made;
}

Json doc(Json::Array blocks) { return Json::object({{"type", "doc"}, {"content", Json(std::move(blocks))}}); }

// A null profile stands for the defaults, which the summary calls 「中文核心期刊」, and a null inspection
// reports no lost features.
Json audit(TestApp& app, Json document, Json profile = Json(), Json inspection = Json()) {
  return app.call("docx_audit_document",
                  {{"doc", std::move(document)}, {"profile", profile}, {"inspection", inspection}});
}

std::vector<std::string> ids(const Json& report) {
  std::vector<std::string> found;
  for (const Json& issue : report["issues"].items()) found.push_back(issue["id"].text());
  return found;
}

/// The issue of that id, null when there is none.
Json issue(const Json& report, std::string_view id) {
  for (const Json& item : report["issues"].items()) {
    if (item["id"].text() == id) return item;
  }
  return Json();
}

TEST(Audit, CleanManuscriptScoresFullMarks) {
  TestApp app;
  const Json report =
      audit(app, doc({heading("引言", 1), para("第一段正文。"), para("第二段正文。"), para("第三段正文。")}));
  EXPECT_EQ(report["score"], 100);
  EXPECT_EQ(report["summary"].text(),
            "按「中文核心期刊」规范完成实测体检（100/100 分）：0 项必改 · 0 项建议优化（其中 0 项可一键排版修复）· "
            "共扫描 1 处标题、3 段正文、0 张表、0 张图。");
  EXPECT_THAT(ids(report), testing::ElementsAre("pass-body-format", "pass-no-placeholders"));
  EXPECT_EQ(issue(report, "pass-body-format")["detail"].text(),
            "SimSun + Times New Roman 10.5pt · 1.5 倍行距 · 首行缩进 2 字符 · 无多余空行。");
  EXPECT_EQ(report["stats"].dump(),
            R"({"bodyParagraphs":3,"emptyParagraphs":0,"errors":0,"fixableIssues":0,"headings":1,"images":0,)"
            R"("placeholders":0,"references":0,"tables":0,"threeLineTables":0,"warnings":0})");
  EXPECT_TRUE(report["error"].is_null());
}

TEST(Audit, FlawedManuscriptNamesEachFault) {
  TestApp app;
  // Block indexes count from 0 over all blocks, so the title is 0 and the grid table 6, while `表
  // #2` counts tables alone. The text cites 1 and 3 and the list holds 1 and 2, which gives one
  // missing and one uncited number.
  const Json report = audit(app, doc({
                                     para("湖泊沉积记录", "docTitle"),
                                     para("前人工作见 [1] 与 [3]。"),
                                     para("图1 采样点", "caption"),
                                     para("图3 年代模型", "caption"),
                                     table(std::nullopt),
                                     para("表1 站点", "caption"),
                                     table(false),
                                     para("表3 结果", "caption"),
                                     para("[1] 张三. 湖泊. 2020.", "reference"),
                                     para("[2] 李四. 沉积. 2021.", "reference"),
                                 }));
  EXPECT_THAT(ids(report), testing::ElementsAre("tbl-grid-6", "gap-图题-图-2", "gap-表题-表-2", "cite-missing-ref",
                                                "ref-uncited", "pass-body-format", "pass-no-placeholders"));
  EXPECT_EQ(issue(report, "tbl-grid-6")["title"].text(), "表 #2 仍为普通网格线");
  EXPECT_EQ(issue(report, "gap-图题-图-2")["detail"].text(), "该组图题从 图1 到 图3 中间缺少 图2。");
  // A gap points at the caption before it: 表1 is block 5.
  EXPECT_EQ(issue(report, "gap-表题-表-2")["blockIndex"], 5);
  EXPECT_EQ(issue(report, "cite-missing-ref")["title"].text(), "正文引用编号在参考文献中缺失：[3]");
  EXPECT_EQ(issue(report, "ref-uncited")["title"].text(), "存在未被正文引用的参考文献：[2]");
  // This is the last of the ten blocks; `citation_consistency_issues` gets only the block count,
  // so it cannot point at the entry itself.
  EXPECT_EQ(issue(report, "ref-uncited")["blockIndex"], 9);
  // One error and four warnings.
  EXPECT_EQ(report["score"], 58);
  EXPECT_EQ(report["stats"]["fixableIssues"], 1);
  EXPECT_EQ(report["stats"]["references"], 2);
  EXPECT_EQ(report["stats"]["threeLineTables"], 1);
}

// One document and the ids its audit must give, in order. A list without a `pass-` entry also
// claims that the audit did not report it.
struct WalkCase {
  std::string_view name;
  Json::Array blocks;
  std::vector<std::string> ids;
};

// A number ending an id is mostly the index of the block where the fault is first seen, as in
// `placeholder-2` for the third block. In a `gap-` id it is the first missing number, as in
// `gap-图题-图2--2` for the series `图2-` with 1 and 3.
TEST(Audit, WalkRulesTable) {
  const WalkCase cases[] = {
      {"one paragraph needs no title", {para("正文。")}, {"pass-body-format", "pass-no-placeholders"}},
      {"two paragraphs do",
       {para("正文一。"), para("正文二。")},
       {"missing-doc-title", "pass-body-format", "pass-no-placeholders"}},
      {"heading 1 then 3 jumps", {heading("一", 1), heading("三", 3)}, {"h-jump-1"}},
      {"3, 1, 2 and 0, 5 do not",
       {heading("甲", 3), heading("乙", 1), heading("丙", 2), heading("丁", 0), heading("戊", 5)},
       {"missing-doc-title"}},
      {"2, 4, 6 jump twice",
       {heading("甲", 2), heading("乙", 4), heading("丙", 6)},
       {"h-jump-1", "h-jump-2", "missing-doc-title"}},
      {"a fractional level counts as 1", {heading("甲", 2.5), heading("乙", 3)}, {"h-jump-1"}},
      {"leading spaces: two, tab and space, one ideographic; one space and spaces only do not",
       {heading("题", 1), para("  两个空格"), para("\t 制表"), para("\u3000全角"), para(" 一个"), para("   ")},
       {"empty-paras-5", "leading-spaces-1", "pass-no-placeholders"}},
      {"drift is strict beyond its tolerance",
       {heading("题", 1), para("甲", "", Json::object({{"firstLineIndentChars", 2.4}, {"lineSpacing", 1.6}})),
        para("乙", "", Json::object({{"firstLineIndentChars", 1.5}, {"lineSpacing", 1.7}}))},
       {"body-indent-drift", "body-line-drift", "pass-no-placeholders"}},
      {"placeholders: TODO as a word, not inside one",
       {heading("题", 1), para("TODOS 与 todo"), para("数据TODO补齐")},
       {"placeholder-2", "pass-body-format"}},
      {"an unmarked caption in body text",
       {heading("题", 1), para("图 1 流程")},
       {"unmarked-cap-1", "pass-body-format", "pass-no-placeholders"}},
      {"abstract paragraphs alone are an empty document",
       {para("摘要一", "abstract"), para("摘要二", "abstract")},
       {"empty-document", "missing-doc-title"}},
      {"tables without the flag pass", {heading("题", 1), table(std::nullopt), table(true)}, {"pass-three-line"}},
      {"duplicate captions, appendix words sharing the series",
       {heading("题", 1), para("图1 甲", "caption"), para("附图1 乙", "caption"), para("图 2-1 丙", "caption"),
        para("图 2-3 丁", "caption")},
       {"dup-图题-图1-2", "gap-图题-图2--2"}},
  };
  TestApp app;
  for (const WalkCase& item : cases) EXPECT_EQ(ids(audit(app, doc(item.blocks))), item.ids) << item.name;
}

TEST(Audit, MessagesCarryCountsAndProfileValues) {
  TestApp app;
  // A profile may be partial: here 1.25 replaces the default line spacing, so the paragraph at
  // 1.5, right by default, now drifts.
  const Json profile = Json::object({{"shortLabel", "学报"}, {"body", Json::object({{"lineSpacing", 1.25}})}});
  const Json report = audit(app,
                            doc({heading("题", 1), para(""), para("甲", "", Json::object({{"lineSpacing", 1.5}})),
                                 para(" "), para("[待填] 与 [TODO]"), heading("乙", 3)}),
                            profile);
  // Blank blocks 1 and 3 make one issue, named after the first.
  EXPECT_EQ(issue(report, "empty-paras-1")["title"].text(), "全文存在 2 处多余空行/分页空段");
  EXPECT_EQ(issue(report, "h-jump-5")["title"].text(), "标题跨级跳跃（H1 → H3）");
  // Counts paragraphs, not markers: block 4 holds two, and the title quotes the first.
  EXPECT_EQ(issue(report, "placeholder-4")["title"].text(), "全文残留 1 处待补充占位符（如 [待填]）");
  EXPECT_EQ(issue(report, "body-line-drift")["title"].text(), "1 段正文行距与当前规范（1.25 倍）不一致");
  EXPECT_THAT(report["summary"].text(), testing::StartsWith("按「学报」规范完成实测体检"));
}

TEST(Audit, MalformedInputAndInspection) {
  TestApp app;
  // A missing `content`, a `content` that is text and a document that is text all read as an empty
  // document, and a profile that is an array does not stop the audit.
  for (const Json& shapeless : {Json::object(), Json::object({{"content", "none"}}), Json("doc")}) {
    const Json report =
        audit(app, shapeless, Json::array({1}), Json::object({{"lost_features", Json::array({"公式", 3, "页眉"})}}));
    EXPECT_THAT(ids(report), testing::ElementsAre("empty-document", "ooxml-fidelity-loss"));
    EXPECT_EQ(issue(report, "ooxml-fidelity-loss")["snippet"].text(), "公式、页眉");
    // Two errors would leave 100 - 2 * 14 = 72, but an empty document scores 0 regardless.
    EXPECT_EQ(report["score"], 0);
    EXPECT_EQ(report["stats"]["errors"], 2);
  }
  const Json body = doc({heading("题", 1), para("正文"), Json("stray"), Json::object({{"type", 3}})});
  const auto flagged = [&](Json inspection) {
    return issue(audit(app, body, Json(), std::move(inspection)), "ooxml-fidelity-loss");
  };
  // A false `is_complex_ooxml` yields no issue even beside `is_protected`; `isProtected` alone
  // does, with a general phrase where the lost features would stand.
  EXPECT_TRUE(flagged(Json::object({{"is_complex_ooxml", false}, {"is_protected", true}})).is_null());
  EXPECT_EQ(flagged(Json::object({{"isProtected", true}}))["title"].text(),
            "原文档含富文本不可无损往返元素（复杂 OOXML 元素）");
  EXPECT_TRUE(flagged(Json::array({"x"})).is_null());
}

TEST(Audit, ScoreFloorsAtZero) {
  TestApp app;
  Json::Array blocks = {heading("题", 1)};
  // Even at the 7 points of a warning, 15 grid tables cost 105, so the sum would fall below zero.
  // Tables also keep the document from counting as empty, which would give 0 by another rule.
  for (int i = 0; i < 15; ++i) blocks.push_back(table(false));
  EXPECT_EQ(audit(app, doc(blocks))["score"], 0);
}

TEST(CaptionNumbers, ParseTable) {
  // The label is the series: the word folded to 图 or 表, then every number but the last with its
  // separators. `图 2-3` gives `图2-` and 3, so 图3-1 would start a series of its own, and `图 3- 说明`
  // drops its dangling dash. `图表` is neither kind, and a number of twenty digits, too large for
  // `int64_t`, is refused.
  const std::tuple<std::string_view, CaptionKind, std::optional<std::pair<std::string, int64_t>>> cases[] = {
      {"图1 系统结构", CaptionKind::figure, {{"图", 1}}},
      {"Figure 3. Results", CaptionKind::figure, {{"图", 3}}},
      {"  图 2-3 流程", CaptionKind::figure, {{"图2-", 3}}},
      {"表1.2 参数", CaptionKind::table, {{"表1.", 2}}},
      {"附表4", CaptionKind::table, {{"表", 4}}},
      {"TABLE 5", CaptionKind::table, {{"表", 5}}},
      {"Fig.7", CaptionKind::figure, {{"图", 7}}},
      {"图 3- 说明", CaptionKind::figure, {{"图", 3}}},
      {"图表 1", CaptionKind::figure, std::nullopt},
      {"图表 1", CaptionKind::table, std::nullopt},
      {"figures 2", CaptionKind::figure, std::nullopt},
      {"Fig. S1", CaptionKind::figure, std::nullopt},
      {"图 -.", CaptionKind::figure, std::nullopt},
      {"图99999999999999999999", CaptionKind::figure, std::nullopt},
      {"表1 甲", CaptionKind::figure, std::nullopt},
  };
  for (const auto& [text, kind, expected] : cases) {
    const auto parsed = docx::parse_caption_number(text, kind);
    ASSERT_EQ(parsed.has_value(), expected.has_value()) << text;
    if (parsed) {
      EXPECT_EQ(std::pair(parsed->label, parsed->number), *expected) << text;
    }
  }
}

TEST(CaptionNumbers, DuplicatesAndGaps) {
  // An entry is label, block index, number: `{"图", 3, 2}` is 图2 in block 3.
  const auto check = [](std::vector<docx::CaptionEntry> entries) {
    std::vector<std::string> found;
    for (const docx::AuditIssue& issue : docx::check_caption_numbering(entries, "图题")) {
      found.push_back(issue.id + " " + issue.title);
    }
    return found;
  };
  // The repeated 2 is reported at its second use, block 3, and does not hide the missing 3.
  EXPECT_THAT(check({{"图", 1, 1}, {"图", 2, 2}, {"图", 3, 2}, {"图", 4, 4}}),
              testing::ElementsAre("dup-图题-图2-3 图题编号重复：图2", "gap-图题-图-3 图题编号存在跳号：图3"));
  // A series may start above 1: gaps are sought between the numbers it has.
  EXPECT_THAT(check({{"图", 1, 2}, {"图", 2, 3}}), testing::IsEmpty());
  EXPECT_THAT(check({{"图", 1, 5}}), testing::IsEmpty());
  EXPECT_THAT(check({{"图", 1, 1}, {"图", 2, 7}}),
              testing::ElementsAre("gap-图题-图-2 图题编号存在跳号：图2, 图3, 图4, 图5"));
  // Stops after four, however far apart the numbers lie.
  EXPECT_THAT(check({{"图", 1, 1}, {"图", 2, 999999999999}}),
              testing::ElementsAre("gap-图题-图-2 图题编号存在跳号：图2, 图3, 图4, 图5"));
  // The 1 in `图2-` belongs to another series, so it is no duplicate.
  EXPECT_THAT(check({{"图1-", 1, 1}, {"图1-", 2, 3}, {"图2-", 3, 1}}),
              testing::ElementsAre("gap-图题-图1--2 图题编号存在跳号：图1-2"));
}

TEST(Citations, ReferenceNumbersAndCitedSets) {
  // A number counts when brackets close around it, or when `.`, `、` or a space follows it; a bare
  // `2024` has no such mark.
  const std::pair<std::string_view, std::optional<int64_t>> references[] = {
      {"[12] 甲", 12},
      {"[ 7 ] 乙", 7},
      {"3. 丙", 3},
      {"4、丁", 4},
      {"5 戊", 5},
      {"5) 己", std::nullopt},
      {"[a] 庚", std::nullopt},
      {"2024", std::nullopt},
      {"[3 辛", std::nullopt},
      {"[-2] 壬", -2},
      {"[0] 癸", 0},
  };
  for (const auto& [text, number] : references) EXPECT_EQ(docx::parse_reference_number(text), number) << text;

  // Numbers outside 1 to 300 are dropped. A range may span the 21 numbers of 280-300, while the 30
  // of 1-30 are too many and 5-3 runs backwards; both add nothing. An unreadable part, as in `[1,
  // x]`, voids the whole bracket, whereas an empty one between commas is skipped.
  const std::pair<std::string_view, std::vector<int64_t>> citations[] = {
      {"见 [1] 与 [3-5]", {1, 3, 4, 5}},
      {"[2，7]", {2, 7}},
      {"[6–8]", {6, 7, 8}},
      {"[1-30]", {}},
      {"[0] [301]", {}},
      {"[1, x]", {}},
      {"[1,,2]", {1, 2}},
      {"[ 9 - 10 ]", {9, 10}},
      {"[[4]", {}},
      {"[5] [6", {5}},
      {"[280-300] [5-3]",
       {280, 281, 282, 283, 284, 285, 286, 287, 288, 289, 290, 291, 292, 293, 294, 295, 296, 297, 298, 299, 300}},
  };
  for (const auto& [text, numbers] : citations) {
    docx::NumberSet cited;
    docx::collect_cited_numbers(text, cited);
    EXPECT_EQ(std::vector<int64_t>(cited.begin(), cited.end()), numbers) << text;
  }
}

TEST(Citations, ConsistencyIssues) {
  // `blocks` is a count: a missing reference is placed at block 0 and uncited ones at the last
  // block, so 12 gives 11, and 0 gives 0 instead of wrapping around.
  const auto titles = [](docx::NumberSet cited, docx::NumberSet references, size_t blocks) {
    std::vector<std::string> found;
    for (const docx::AuditIssue& issue : docx::citation_consistency_issues(cited, references, blocks)) {
      found.push_back(fmt::format("{} {} {}", issue.id, issue.block_index, issue.title));
    }
    return found;
  };
  EXPECT_THAT(titles({1, 2, 3}, {1, 2}, 5),
              testing::ElementsAre("cite-missing-ref 0 正文引用编号在参考文献中缺失：[3]"));
  // Seven numbers are uncited, 4 to 10, and the title names six.
  EXPECT_THAT(titles({1, 2, 3}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 12),
              testing::ElementsAre("ref-uncited 11 存在未被正文引用的参考文献：[4], [5], [6], [7], [8], [9]"));
  // With no citations or no reference list there is nothing to compare, so neither issue is
  // raised.
  EXPECT_THAT(titles({}, {1}, 3), testing::IsEmpty());
  EXPECT_THAT(titles({1}, {}, 3), testing::IsEmpty());
  EXPECT_THAT(titles({1}, {0, 1}, 0), testing::ElementsAre("ref-uncited 0 存在未被正文引用的参考文献：[0]"));
}

/// Word files of other programs' test suites hold no numbering, citation, placeholder or layout faults that the audit
/// could find; it reports what their packages are (empty, carrying features the editor loses, untitled) and nothing
/// else. Extraction takes a whole profile from each of them.
TEST(Audit, OtherToolsDocumentsGetNoInventedFindings) {
  // Ids are matched whole, so `empty-paras-0` admits blank paragraphs only when the first of them
  // is block 0.
  const std::set<std::string> expected = {"empty-document",    "empty-paras-0",    "ooxml-fidelity-loss",
                                          "missing-doc-title", "pass-body-format", "pass-no-placeholders",
                                          "pass-three-line"};
  TestApp app;
  size_t files = 0;
  for (const EmbeddedFile& file : docx_fixtures()) {
    if (!file.path.ends_with(".docx") || file.path.starts_with("fixtures/")) continue;
    ++files;
    const Json imported = call_with_package(app, "docx_import_ooxml", file.content);
    const Json report = audit(app, imported["doc"], Json(), imported["inspection"]);
    for (const std::string& id : ids(report)) EXPECT_TRUE(expected.contains(id)) << file.path << ": " << id;
    EXPECT_EQ(issue(report, "ooxml-fidelity-loss").is_null(), imported["inspection"]["lost_features"].items().empty())
        << file.path;
    const Json stats = report["stats"];
    // Works the score out again from the counts: one error and two warnings cost 28, leaving 72.
    const int64_t penalty = 14 * stats["errors"].get<int64_t>() + 7 * stats["warnings"].get<int64_t>();
    EXPECT_EQ(report["score"], issue(report, "empty-document").is_null() ? std::max<int64_t>(0, 100 - penalty) : 0)
        << file.path;
    const Json profile = call_with_package(app, "docx_extract_template", file.content)["profile"];
    EXPECT_EQ(profile["body"]["sizePt"].is_number(), true) << file.path;
  }
  // Without the count, a set of fixtures that came out empty would pass.
  EXPECT_EQ(files, 60u);
}

}  // namespace
}  // namespace orvanta::test
