import { getSchema } from "@tiptap/core";
import { Fragment } from "@tiptap/pm/model";
import { EditorState } from "@tiptap/pm/state";
import { describe, expect, test } from "vitest";
import { buildStructuredReviewDraftFromPapers } from "@/app/state/reviewDraft";
import type { PaperMetadata } from "@/native/literature";
import { checkDocument } from "./checks";
import { invariantBreak, readReply } from "./edits";
import { firstPages } from "./loading";
import { treeFromMarkdown } from "./markdown";
import { changeBetween, place } from "./pages";
import { wordExtensions } from "./schema";
import { countRevisions, trackedReplace } from "./tracking";
import { toEditorNode } from "./tree";

const edit = (original: string, revised: string) => ({ paragraph: "P1", original, revised });

describe("an edit that would be written without the user", () => {
  test.each([
    ["a wording change", edit("The results are good.", "The results are strong."), null],
    ["a changed number", edit("accuracy rose by 3.5%", "accuracy rose by 4.5%"), "改动了数字"],
    ["a number dropped", edit("in 12 of 14 runs", "in most runs"), "改动了数字"],
    ["numbers reordered", edit("from 2019 to 2021", "to 2021 from 2019"), null],
    ["a numeric citation added", edit("as shown before", "as shown before [3]"), "改动了引文标记"],
    ["a citation range changed", edit("prior work [1-3]", "prior work [1-4]"), "改动了引文标记"],
    ["an author-year citation moved", edit("(Smith, 2020) found", "it was found (Smith, 2020)"), null],
    ["an author-year citation changed", edit("(Smith, 2020)", "(Smith, 2021)"), "改动了引文标记"],
    ["a cite command removed", edit("known \\cite{lee}", "known"), "改动了引文标记"],
  ])("%s", (_name, proposed, why) => {
    expect(invariantBreak(proposed)).toBe(why);
  });
});

describe("the assistant's reply", () => {
  test("gives its prose and the edits of its last json block, dropping malformed entries", () => {
    const reply = [
      '先看一个例子：\n```json\n{"edits":[]}\n```',
      "建议：\n```json\n",
      JSON.stringify({ edits: [edit("a", "b"), { paragraph: "P2", original: 3 }] }),
      "\n```",
    ].join("");
    const { prose, edits } = readReply(reply);
    expect(edits).toEqual([edit("a", "b")]);
    expect(prose).toContain("建议：");
    expect(prose).not.toContain('"original"');
  });

  test.each([
    ["no block", "只是一段话。"],
    ["a broken block", "看这里\n```json\n{edits: [\n```"],
  ])("with %s has no edits", (_name, reply) => {
    expect(readReply(reply).edits).toEqual([]);
  });
});

describe("a Markdown draft in the editor's form", () => {
  test("keeps headings, paragraphs, lists, tables and inline marks", () => {
    const tree = treeFromMarkdown(
      "# 标题\n\n第一行\n接着一行，**加粗**与*倾斜*\n\n- 甲\n- 乙\n1. 一\n\n| 文献 | 年份 |\n| --- | --- |\n| A | 2020 |\n\n> 引言",
    );
    expect(tree.content!.map((block) => block.type)).toEqual([
      "heading",
      "paragraph",
      "bulletList",
      "orderedList",
      "table",
      "blockquote",
    ]);
    expect(tree.content![1]!.content).toEqual([
      { type: "text", text: "第一行 接着一行，" },
      { type: "text", text: "加粗", marks: [{ type: "bold" }] },
      { type: "text", text: "与" },
      { type: "text", text: "倾斜", marks: [{ type: "italic" }] },
    ]);
    const rows = tree.content![4]!.content!;
    expect(rows.map((row) => row.content!.map((cell) => cell.type))).toEqual([
      ["tableHeader", "tableHeader"],
      ["tableCell", "tableCell"],
    ]);
  });

  test("of nothing is one empty paragraph", () => {
    expect(treeFromMarkdown("\n\n")).toEqual({ type: "doc", content: [{ type: "paragraph" }] });
  });
});

test("the tree sent to the core names only the attributes that are set", () => {
  const sent = toEditorNode({
    type: "doc",
    content: [
      {
        type: "paragraph",
        attrs: { textAlign: null, blockRole: "abstract", lineSpacing: null, pageBreakBefore: null },
        content: [
          { type: "text", text: "x", marks: [{ type: "trackInsert", attrs: { revId: "1", author: "A", date: null } }] },
        ],
      },
      {
        type: "table",
        attrs: { threeLine: false, repeatHeader: false, cantSplit: false },
        content: [
          {
            type: "tableRow",
            content: [
              {
                type: "tableCell",
                attrs: { colspan: 1, rowspan: 2, colwidth: null },
                content: [{ type: "paragraph" }],
              },
            ],
          },
        ],
      },
      { type: "pageBreak" },
    ],
  });
  expect(sent.content![0]).toEqual({
    type: "paragraph",
    attrs: { blockRole: "abstract" },
    content: [{ type: "text", text: "x", marks: [{ type: "trackInsert", attrs: { revId: "1", author: "A" } }] }],
  });
  expect(sent.content![1]!.attrs).toEqual({ threeLine: false, repeatHeader: false, cantSplit: false });
  expect(sent.content![1]!.content![0]!.content![0]!.attrs).toEqual({ rowspan: 2 });
  expect(sent.content![1]!.content![0]!.content![0]!.content).toEqual([{ type: "paragraph", content: [] }]);
  expect(sent.content![2]).toEqual({ type: "pageBreak" });
});

test("papers sent to the Word editor become a review with every paper summarised and listed", () => {
  const paper = (title: string, year: number, abstract: string): PaperMetadata => ({
    id: title,
    title,
    authors: ["Ada Lovelace", "Charles Babbage"],
    year,
    venue: "Analytical Journal",
    doi: null,
    arxiv_id: null,
    abstract_text: abstract,
    citation_count: 0,
    pdf_url: null,
    bibtex: "",
    gbt7714: "",
  });
  const draft = buildStructuredReviewDraftFromPapers(
    [paper("Later work", 2021, "We extend it. More text."), paper("Early work", 2019, "")],
    "综述",
  );
  expect(draft.startsWith("# 综述\n")).toBe(true);
  expect(draft.indexOf("### Early work")).toBeLessThan(draft.indexOf("### Later work"));
  expect(draft).toContain("要点：We extend it.");
  expect(draft).toContain("【待补充：本篇的研究问题与主要结论】");
  expect(draft).toContain("| [2] Later work | 2021 | Analytical Journal | We extend it. |");
  const tree = treeFromMarkdown(draft);
  expect(tree.content!.filter((block) => block.type === "table")).toHaveLength(1);
});

describe("the document checks", () => {
  const schema = getSchema(wordExtensions());
  const paragraph = (text: string) => ({ type: "paragraph", content: [{ type: "text", text }] });
  const stateOf = (...content: object[]) => EditorState.create({ doc: schema.nodeFromJSON({ type: "doc", content }) });
  const kinds = (...content: object[]) => checkDocument(stateOf(...content)).map(({ kind, text }) => [kind, text]);

  test("find placeholders, stock phrases and absolute claims, each at its place", () => {
    const state = stateOf(paragraph("值得注意的是，本方法首次在三个数据集上验证。【待补充：数据来源】"));
    const found = checkDocument(state);
    expect(found.map(({ kind, text }) => [kind, text])).toEqual([
      ["cliche", "值得注意的是"],
      ["absolute", "首次"],
      ["placeholder", "【待补充：数据来源】"],
    ]);
    expect(state.doc.textBetween(found[1]!.from, found[1]!.to)).toBe("首次");
  });

  test("skip text that a tracked change deletes", () => {
    const deleted = { type: "trackDelete", attrs: { revId: "1", author: "A", date: null } };
    expect(kinds({ type: "paragraph", content: [{ type: "text", text: "TODO", marks: [deleted] }] })).toEqual([]);
  });

  test("meet numeric citations with the reference list both ways", () => {
    const references = { type: "heading", attrs: { level: 1 }, content: [{ type: "text", text: "参考文献" }] };
    expect(
      kinds(
        paragraph("如前人工作 [1, 3] 与 [5-6] 所示。"),
        references,
        paragraph("甲"),
        paragraph("乙"),
        paragraph("丙"),
        paragraph("丁"),
      ),
    ).toEqual([
      ["citation", "[5-6]"],
      ["citation", "乙"],
      ["citation", "丁"],
    ]);
  });

  test("leave a document without a reference list alone", () => {
    expect(kinds(paragraph("见文献 [9]。"))).toEqual([]);
  });
});

describe("pagination after a change", () => {
  // Blocks of varying height, one in seven an explicit page break, as a thesis has them.
  const entries = (heights: number[]) => {
    let top = 0;
    return heights.map((height, block) => {
      const entry = { pos: block * 10, block, top, height, row: false, forced: block % 7 === 1 && block > 1 };
      top += height;
      return entry;
    });
  };
  const heights = Array.from({ length: 400 }, (_, index) => 20 + ((index * 37) % 90));

  test.each([
    ["a block grows by a line", 150, 21, true],
    ["a block shrinks", 40, -30, true],
    ["the first block grows by most of a page, moving all after it", 0, 900, false],
  ])("placing from where %s gives what placing everything gives", (_name, changed, by, settles) => {
    const before = place(entries(heights), 0, 0);
    const after = heights.map((height, index) => (index === changed ? height + by : height));
    const whole = place(entries(after), 0, 0);
    const kept = before.pushes.filter((push) => push.pos < changed * 10);
    const shift = kept.reduce((sum, push) => sum + push.height, 0);
    const from = entries(after).slice(changed);
    const part = place(from, changed, shift, { placed: before.placed, settleFrom: changed + 1, offset: 0 });
    expect(part.settledAt !== null).toBe(settles);
    const settled = (part.settledAt ?? heights.length) * 10;
    const joined = [...kept, ...part.pushes, ...before.pushes.filter((push) => push.pos >= settled)];
    expect(joined).toEqual(whole.pushes);
  });

  test("a change is the blocks it touched, with how many it added", () => {
    const schema = getSchema(wordExtensions());
    const doc = (...texts: string[]) =>
      schema.nodeFromJSON({
        type: "doc",
        content: texts.map((text) => ({ type: "paragraph", content: [{ type: "text", text }] })),
      });
    expect(changeBetween(doc("a", "b", "c"), doc("a", "bx", "c"))).toEqual({ from: 1, to: 2, offset: 0 });
    expect(changeBetween(doc("a", "b", "c"), doc("a", "b", "n", "c"))).toMatchObject({ from: 2, offset: 1 });
    expect(changeBetween(doc("a", "b"), doc("a", "b"))).toBeNull();
  });
});

describe("a long document opened", () => {
  test("draws its first pages at once and keeps every block for later, in order", () => {
    const paragraph = (index: number) => ({
      type: "paragraph",
      content: [{ type: "text", text: `第 ${index} 段`.padEnd(400, "文") }],
    });
    const blocks = Array.from({ length: 500 }, (_, index) => paragraph(index));
    const { first, rest } = firstPages({ type: "doc", content: blocks });
    expect(first.content!.length).toBeGreaterThan(1);
    expect(first.content!.length).toBeLessThan(40);
    expect([...first.content!, ...rest]).toEqual(blocks);
    expect(firstPages({ type: "doc", content: [paragraph(0)] }).rest).toEqual([]);
  });
});

describe("typing while changes are tracked", () => {
  const schema = getSchema(wordExtensions());
  const start = () =>
    EditorState.create({
      schema,
      doc: schema.nodeFromJSON({
        type: "doc",
        content: [{ type: "paragraph", content: [{ type: "text", text: "ab" }] }],
      }),
    });
  /** Types each of `keys` as [position, author] into `state`, as one tracked insertion each, and gives the result. */
  const typed = (keys: [number, string][]) =>
    keys.reduce((state, [pos, author]) => {
      const tr = state.tr;
      trackedReplace(tr, state, pos, pos, Fragment.from(schema.text("x")), author);
      return state.apply(tr);
    }, start());

  test.each([
    [
      "characters typed on by one author are one revision",
      [
        [2, "A"],
        [3, "A"],
        [4, "A"],
      ],
      1,
    ],
    [
      "a character typed elsewhere is another",
      [
        [2, "A"],
        [3, "A"],
        [1, "A"],
      ],
      2,
    ],
    [
      "another author's typing is another",
      [
        [2, "A"],
        [3, "B"],
      ],
      2,
    ],
  ] as [string, [number, string][], number][])("%s", (_name, keys, revisions) => {
    const state = typed(keys);
    expect(state.doc.textContent).toHaveLength(2 + keys.length);
    expect(countRevisions(state.doc)).toBe(revisions);
  });
});
