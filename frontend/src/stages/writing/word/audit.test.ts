import { describe, expect, test } from "vitest";
import type { EditorNode } from "@/native/docx";
import type { AuditReport, FormatProfile } from "@/native/docxAudit";
import {
  auditTree,
  checkCaptionNumbering,
  citationConsistencyIssues,
  collectCitedNumbers,
  parseCaptionNumber,
  parseReferenceNumber,
} from "./audit";

const para = (text: string, role?: string, attrs: Record<string, unknown> = {}): EditorNode => ({
  type: "paragraph",
  ...(role || Object.keys(attrs).length ? { attrs: { ...attrs, ...(role ? { blockRole: role } : {}) } } : {}),
  content: [{ type: "text", text }],
});
const heading = (text: string, level: unknown): EditorNode => ({
  type: "heading",
  attrs: { level },
  content: [{ type: "text", text }],
});
const table = (threeLine?: boolean): EditorNode => ({
  type: "table",
  ...(threeLine === undefined ? {} : { attrs: { threeLine } }),
  content: [],
});
const doc = (...content: EditorNode[]): EditorNode => ({ type: "doc", content });

const ids = (report: AuditReport) => report.issues.map(({ id }) => id);
const issue = (report: AuditReport, id: string) => report.issues.find((each) => each.id === id);

describe("the page's own audit reads as the core's", () => {
  test("a clean manuscript scores full marks with the summary the user reads", () => {
    const report = auditTree(
      doc(heading("引言", 1), para("第一段正文。"), para("第二段正文。"), para("第三段正文。")),
      null,
      null,
    );
    expect(report.score).toBe(100);
    expect(report.summary).toBe(
      "按「中文核心期刊」规范完成实测体检（100/100 分）：0 项必改 · 0 项建议优化（其中 0 项可一键排版修复）· 共扫描 1 处标题、3 段正文、0 张表、0 张图。",
    );
    expect(ids(report)).toEqual(["pass-body-format", "pass-no-placeholders"]);
    expect(issue(report, "pass-body-format")!.detail).toBe(
      "SimSun + Times New Roman 10.5pt · 1.5 倍行距 · 首行缩进 2 字符 · 无多余空行。",
    );
    expect(report.stats).toEqual({
      headings: 1,
      bodyParagraphs: 3,
      tables: 0,
      threeLineTables: 0,
      images: 0,
      references: 0,
      placeholders: 0,
      emptyParagraphs: 0,
      fixableIssues: 0,
      errors: 0,
      warnings: 0,
    });
  });

  test("a flawed manuscript names each fault, in the core's order, and scores by its penalty", () => {
    const report = auditTree(
      doc(
        para("湖泊沉积记录", "docTitle"),
        para("前人工作见 [1] 与 [3]。"),
        para("图1 采样点", "caption"),
        para("图3 年代模型", "caption"),
        table(),
        para("表1 站点", "caption"),
        table(false),
        para("表3 结果", "caption"),
        para("[1] 张三. 湖泊. 2020.", "reference"),
        para("[2] 李四. 沉积. 2021.", "reference"),
      ),
      null,
      null,
    );
    expect(ids(report)).toEqual([
      "tbl-grid-6",
      "gap-图题-图-2",
      "gap-表题-表-2",
      "cite-missing-ref",
      "ref-uncited",
      "pass-body-format",
      "pass-no-placeholders",
    ]);
    expect(issue(report, "tbl-grid-6")!.title).toBe("表 #2 仍为普通网格线");
    expect(issue(report, "gap-图题-图-2")!.detail).toBe("该组图题从 图1 到 图3 中间缺少 图2。");
    expect(issue(report, "gap-表题-表-2")!.blockIndex).toBe(5);
    expect(issue(report, "cite-missing-ref")!.title).toBe("正文引用编号在参考文献中缺失：[3]");
    expect(issue(report, "ref-uncited")).toMatchObject({ title: "存在未被正文引用的参考文献：[2]", blockIndex: 9 });
    expect(report.score).toBe(58);
    expect(report.stats).toMatchObject({ fixableIssues: 1, references: 2, threeLineTables: 1, errors: 1, warnings: 4 });
  });

  test.each<[string, EditorNode[], string[]]>([
    ["one paragraph needs no title", [para("正文。")], ["pass-body-format", "pass-no-placeholders"]],
    [
      "two paragraphs do",
      [para("正文一。"), para("正文二。")],
      ["missing-doc-title", "pass-body-format", "pass-no-placeholders"],
    ],
    ["heading 1 then 3 jumps", [heading("一", 1), heading("三", 3)], ["h-jump-1"]],
    [
      "3, 1, 2 and 0, 5 do not",
      [heading("甲", 3), heading("乙", 1), heading("丙", 2), heading("丁", 0), heading("戊", 5)],
      ["missing-doc-title"],
    ],
    [
      "2, 4, 6 jump twice",
      [heading("甲", 2), heading("乙", 4), heading("丙", 6)],
      ["h-jump-1", "h-jump-2", "missing-doc-title"],
    ],
    ["a fractional level counts as 1", [heading("甲", 2.5), heading("乙", 3)], ["h-jump-1"]],
    [
      "leading spaces: two, tab and space, one ideographic; one space and spaces only do not",
      [heading("题", 1), para("  两个空格"), para("\t 制表"), para("\u3000全角"), para(" 一个"), para("   ")],
      ["empty-paras-5", "leading-spaces-1", "pass-no-placeholders"],
    ],
    [
      "drift is strict beyond its tolerance",
      [
        heading("题", 1),
        para("甲", undefined, { firstLineIndentChars: 2.4, lineSpacing: 1.6 }),
        para("乙", undefined, { firstLineIndentChars: 1.5, lineSpacing: 1.7 }),
      ],
      ["body-indent-drift", "body-line-drift", "pass-no-placeholders"],
    ],
    [
      "placeholders: TODO as a word, not inside one",
      [heading("题", 1), para("TODOS 与 todo"), para("数据TODO补齐")],
      ["placeholder-2", "pass-body-format"],
    ],
    [
      "an unmarked caption in body text",
      [heading("题", 1), para("图 1 流程"), para("Figure 二")],
      ["unmarked-cap-1", "unmarked-cap-2", "pass-body-format", "pass-no-placeholders"],
    ],
    [
      "abstract paragraphs alone are an empty document",
      [para("摘要一", "abstract"), para("摘要二", "abstract")],
      ["empty-document", "missing-doc-title"],
    ],
    ["tables without the flag pass", [heading("题", 1), table(), table(true)], ["pass-three-line"]],
    [
      "duplicate captions, appendix words sharing the series",
      [
        heading("题", 1),
        para("图1 甲", "caption"),
        para("附图1 乙", "caption"),
        para("图 2-1 丙", "caption"),
        para("图 2-3 丁", "caption"),
      ],
      ["dup-图题-图1-2", "gap-图题-图2--2"],
    ],
    [
      "a picture paragraph is counted, not read; a reference's own brackets cite nothing",
      [
        heading("题", 1),
        {
          type: "paragraph",
          content: [
            { type: "image", attrs: {} },
            { type: "text", text: "[TODO]" },
          ],
        },
        para("见 [1]。"),
        para("[1] 甲 [2]", "reference"),
      ],
      ["placeholder-1", "pass-body-format"],
    ],
  ])("%s", (_, blocks, expected) => {
    expect(ids(auditTree(doc(...blocks), null, null))).toEqual(expected);
  });

  test("messages carry the counts and the values of the profile in force", () => {
    const profile = { shortLabel: "学报", body: { lineSpacing: 1.25, firstLineIndentChars: "2" } } as unknown;
    const report = auditTree(
      doc(
        heading("题", 1),
        para(""),
        para("甲", undefined, { lineSpacing: 1.5, firstLineIndentChars: 2 }),
        para(" "),
        para("[待填] 与 [TODO]"),
        heading("乙", 3),
      ),
      profile as FormatProfile,
      null,
    );
    expect(issue(report, "empty-paras-1")!.title).toBe("全文存在 2 处多余空行/分页空段");
    expect(issue(report, "h-jump-5")!.title).toBe("标题跨级跳跃（H1 → H3）");
    expect(issue(report, "placeholder-4")!.title).toBe("全文残留 1 处待补充占位符（如 [待填]）");
    expect(issue(report, "body-line-drift")!.title).toBe("1 段正文行距与当前规范（1.25 倍）不一致");
    // A value of the wrong kind falls back to the built-in 2 characters, so no indent drift.
    expect(issue(report, "body-indent-drift")).toBeUndefined();
    expect(report.summary).toMatch(/^按「学报」规范完成实测体检/);
  });

  test("a shapeless tree is an empty document; the inspection adds what the editor loses", () => {
    for (const shapeless of [{ type: "doc" }, { type: "doc", content: "none" }] as unknown as EditorNode[]) {
      const report = auditTree(shapeless, null, {
        is_complex_ooxml: false,
        is_protected: false,
        lost_features: ["公式", 3, "页眉"] as string[],
      });
      expect(ids(report)).toEqual(["empty-document", "ooxml-fidelity-loss"]);
      expect(issue(report, "ooxml-fidelity-loss")!.snippet).toBe("公式、页眉");
      expect(report).toMatchObject({ score: 0, stats: { errors: 2 } });
    }
    const body = doc(heading("题", 1), para("正文"), "stray" as unknown as EditorNode, { type: 3 } as never);
    const flagged = auditTree(body, null, { is_complex_ooxml: true, is_protected: true, lost_features: [] });
    expect(issue(flagged, "ooxml-fidelity-loss")!.title).toBe("原文档含富文本不可无损往返元素（复杂 OOXML 元素）");
    expect(ids(flagged)).not.toContain("missing-doc-title");
  });

  test("the score floors at zero", () => {
    expect(auditTree(doc(heading("题", 1), ...Array.from({ length: 15 }, () => table(false))), null, null).score).toBe(
      0,
    );
  });
});

describe("figure and table numbering", () => {
  test.each<[string, "figure" | "table", [string, bigint] | null]>([
    ["图1 系统结构", "figure", ["图", 1n]],
    ["Figure 3. Results", "figure", ["图", 3n]],
    ["  图 2-3 流程", "figure", ["图2-", 3n]],
    ["表1.2 参数", "table", ["表1.", 2n]],
    ["附表4", "table", ["表", 4n]],
    ["TABLE 5", "table", ["表", 5n]],
    ["Fig.7", "figure", ["图", 7n]],
    ["图 3- 说明", "figure", ["图", 3n]],
    ["图9223372036854775807", "figure", ["图", 9223372036854775807n]],
    ["图表 1", "figure", null],
    ["图表 1", "table", null],
    ["figures 2", "figure", null],
    ["Fig. S1", "figure", null],
    ["图 -.", "figure", null],
    ["图9223372036854775808", "figure", null],
    ["表1 甲", "figure", null],
  ])("%s as a %s caption", (text, kind, expected) => {
    const parsed = parseCaptionNumber(text, kind);
    expect(parsed && [parsed.label, parsed.number]).toEqual(expected);
  });

  const check = (entries: [string, number, bigint][]) =>
    checkCaptionNumbering(
      entries.map(([label, block, number]) => ({ label, block, number })),
      "图题",
    ).map(({ id, title }) => `${id} ${title}`);

  test("duplicates point at the repeat; gaps list the first four missing numbers of each series", () => {
    expect(
      check([
        ["图", 1, 1n],
        ["图", 2, 2n],
        ["图", 3, 2n],
        ["图", 4, 4n],
      ]),
    ).toEqual(["dup-图题-图2-3 图题编号重复：图2", "gap-图题-图-3 图题编号存在跳号：图3"]);
    expect(
      check([
        ["图", 1, 2n],
        ["图", 2, 3n],
      ]),
    ).toEqual([]);
    expect(check([["图", 1, 5n]])).toEqual([]);
    expect(
      check([
        ["图", 1, 1n],
        ["图", 2, 7n],
      ]),
    ).toEqual(["gap-图题-图-2 图题编号存在跳号：图2, 图3, 图4, 图5"]);
    expect(
      check([
        ["图", 1, 1n],
        ["图", 2, 999999999999999n],
      ]),
    ).toEqual(["gap-图题-图-2 图题编号存在跳号：图2, 图3, 图4, 图5"]);
    expect(
      check([
        ["图1-", 1, 1n],
        ["图1-", 2, 3n],
        ["图2-", 3, 1n],
      ]),
    ).toEqual(["gap-图题-图1--2 图题编号存在跳号：图1-2"]);
  });
});

describe("citations against the reference list", () => {
  test.each<[string, bigint | null]>([
    ["[12] 甲", 12n],
    ["[ 7 ] 乙", 7n],
    ["3. 丙", 3n],
    ["4、丁", 4n],
    ["5 戊", 5n],
    ["5) 己", null],
    ["[a] 庚", null],
    ["2024", null],
    ["[3 辛", null],
    ["[-2] 壬", -2n],
    ["[0] 癸", 0n],
  ])("the reference entry %s", (text, number) => {
    expect(parseReferenceNumber(text)).toBe(number);
  });

  test.each<[string, number[]]>([
    ["见 [1] 与 [3-5]", [1, 3, 4, 5]],
    ["[2，7]", [2, 7]],
    ["[6–8]", [6, 7, 8]],
    ["[1-30]", []],
    ["[0] [301]", []],
    ["[1, x]", []],
    ["[1,,2]", [1, 2]],
    ["[ 9 - 10 ]", [9, 10]],
    ["[[4]", []],
    ["[5] [6", [5]],
    ["[290-300] [5-3]", [290, 291, 292, 293, 294, 295, 296, 297, 298, 299, 300]],
  ])("the citations of %s", (text, numbers) => {
    const cited = new Set<bigint>();
    collectCitedNumbers(text, cited);
    expect([...cited].map(Number).sort((a, b) => a - b)).toEqual(numbers);
  });

  test("cited but unlisted is an error, listed but uncited a warning at the last block, six numbers at most", () => {
    const titles = (cited: number[], references: number[], blocks: number) =>
      citationConsistencyIssues(new Set(cited.map(BigInt)), new Set(references.map(BigInt)), blocks).map(
        ({ id, blockIndex, title }) => `${id} ${blockIndex} ${title}`,
      );
    expect(titles([1, 2, 3], [1, 2], 5)).toEqual(["cite-missing-ref 0 正文引用编号在参考文献中缺失：[3]"]);
    expect(titles([1, 2, 3], [1, 2, 3, 4, 5, 6, 7, 8, 9, 10], 12)).toEqual([
      "ref-uncited 11 存在未被正文引用的参考文献：[4], [5], [6], [7], [8], [9]",
    ]);
    expect(titles([], [1], 3)).toEqual([]);
    expect(titles([1], [], 3)).toEqual([]);
    expect(titles([1], [0, 1], 0)).toEqual(["ref-uncited 0 存在未被正文引用的参考文献：[0]"]);
  });
});
