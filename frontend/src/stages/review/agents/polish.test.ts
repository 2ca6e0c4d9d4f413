import { expect, test } from "vitest";
import { STOPPED } from "@/lib/modelCalls";
import { computePolishRevisionWarnings, diffTokensOf } from "./diff";
import {
  detectManuscriptLanguage,
  extractStructuredParagraphsFromText,
  isPolishModeMismatchedWithLanguage,
} from "./manuscript";
import { assemblePolishFullText, cardClass, runPolishAgentStreaming } from "./polish";
import { said, scriptedRun } from "./testing";

const MANUSCRIPT = `1. Introduction

We propose a sparse method that reach 95.3% accuracy [3].

It run fast on large graphs.

It scales linear with nodes.

Figure 1 Overview of the pipeline

References

[1] A. Author. A paper. 2020.`;

test("pasted text is cut into roles, locks and sections", () => {
  const { paragraphs, sections } = extractStructuredParagraphsFromText(MANUSCRIPT);
  expect(paragraphs.map((paragraph) => `${paragraph.role}:${paragraph.lockReason ?? ""}`)).toEqual([
    "heading:",
    "body:",
    "body:",
    "body:",
    "caption:图/表题注",
    "heading:",
    "reference:参考文献",
  ]);
  expect(
    sections.map((section) => `${section.id} ${section.title} ${section.paragraphCount}/${section.editableCount}`),
  ).toEqual(["sec_0 文档开头 5/4", "sec_1 References 2/1"]);
});

test.each([
  [
    "量子计算在图神经网络中的应用研究，本文提出了一种新的方法。".repeat(3),
    "zh",
    "zh_zelmar",
    "sci_native",
    "会把中文改写成英文",
  ],
  ["国家自然科学基金 立项依据 研究内容".repeat(4), "zh", "grant_proposal", "zh_zelmar", null],
  ["We propose a sparse method for large graphs that runs fast.".repeat(2), "en", "sci_native", "zh_to_en", "无需使用"],
  ["", "zh", "zh_zelmar", "sci_native", null],
])("language of %#", (text, primary, recommended, mode, advice) => {
  expect(detectManuscriptLanguage(text)).toMatchObject({ primary, recommendedMode: recommended });
  const said = isPolishModeMismatchedWithLanguage(text, mode);
  if (advice) expect(said).toContain(advice);
  else expect(said).toBeNull();
});

test("a batch that skips a paragraph polishes it alone, and one that stays silent fails it", async () => {
  const { paragraphs } = extractStructuredParagraphsFromText(MANUSCRIPT);
  const { run, streamChat } = scriptedRun((user) => {
    if (user.includes("[P2]"))
      return '{"items":[{"id":"P1","unchanged":true},{"id":2,"revised":"We propose a sparse method that reaches 95.3% accuracy [3].","reason":"语法"},{"id":"[P4]","revised":"**It scales** linearly with nodes."}]}';
    if (user.includes("It run fast")) return "";
    return '{"items":[{"id":"P1","unchanged":true}]}';
  });
  const progress: string[] = [];
  const { cards, polishedFullText } = await runPolishAgentStreaming(run, {
    sourceText: MANUSCRIPT,
    paragraphs,
    mode: "sci_native",
    onProgress: (message) => progress.push(message),
  });
  // The two skipped paragraphs go out as halves; the one still unanswered then gets a call of its own.
  expect(streamChat.mock.calls.map((call) => call[0][1]!.content.slice(0, 10))).toEqual([
    "[P1] (标题) ",
    "[P1] It ru",
    "It run fas",
    "[P1] (标题) ",
  ]);
  expect(cards.map(cardClass)).toEqual(["unchanged", "pending", "failed", "pending", "locked", "unchanged", "locked"]);
  expect(cards[2]!.reason).toBe("模型返回为空或被截断，已保留原文（可点击「重试」或直接手动编辑）");
  expect(cards[3]!.revised).toBe("It scales linearly with nodes.");
  expect(cards[4]!.reason).toBe("已自动保护（图/表题注）");
  expect(cards[6]!.reason).toBe("已自动保护（参考文献）");
  expect(cards[1]!.diffTokens.filter((token) => token.added || token.removed).map((token) => token.value)).toEqual([
    "reach",
    "reaches",
  ]);
  expect(progress[0]).toBe("已按自然段切分为 1 批（共 5 段，1 路并行精修）...");
  expect(progress.at(-1)).toBe("已完成 1/1 批（5/5 段 · 1 段失败）");
  expect(polishedFullText).toBe(MANUSCRIPT);
  cards[1]!.status = "accepted";
  expect(assemblePolishFullText(paragraphs, cards)).toContain("reaches 95.3%");
  expect(assemblePolishFullText(paragraphs, cards, "accept")).toContain("It scales linearly");
});

test("a batch reply with no usable item falls back to halves", async () => {
  const text = "Alpha one.\n\nBeta two.\n\nGamma three.";
  const { run, streamChat } = scriptedRun((user) => {
    if (user.includes("[P3]")) return "I cannot";
    if (user.includes("[P2]")) return '[{"revised":"Alpha one!"},{"revised":"Beta two!"}]';
    return "Gamma three!";
  });
  const { cards } = await runPolishAgentStreaming(run, { sourceText: text, mode: "sci_native" });
  expect(streamChat.mock.calls.map((call) => call[0][1]!.content.split("\n\n").length)).toEqual([3, 2, 1]);
  expect(cards.map((card) => card.revised)).toEqual(["Alpha one!", "Beta two!", "Gamma three!"]);
});

test("a stop ends the run with the stop error and no failed cards", async () => {
  const abort = new AbortController();
  const { run } = scriptedRun(
    () => {
      abort.abort();
      return said("", false);
    },
    {},
    abort,
  );
  await expect(runPolishAgentStreaming(run, { sourceText: "One.\n\nTwo.", mode: "sci_native" })).rejects.toThrow(
    STOPPED,
  );
});

test.each([
  ["The accuracy is 95.3% on [2-5].", "The accuracy is high on [2-5].", ["原文数值可能被改动或遗漏：95.3%"]],
  ["The accuracy is 95.3% on [2-5].", "The accuracy is 95.3%.", ["引文编号缺失：[2-5]"]],
  ["a".repeat(100), "b".repeat(30), ["字数大幅缩减（100 → 30 字，保留 30%），请核查是否误删要点"]],
  ["plain text", "**plain** text", ["残留原始 Markdown 符号 **"]],
])("warnings of %s", (original, revised, warnings) => {
  expect(computePolishRevisionWarnings(original, revised, "sci_native")).toEqual(warnings);
});

test("Chinese is diffed by words, and a translation as a whole replacement", () => {
  const tokens = diffTokensOf("本文提出一种新方法。", "本文提出一种全新的方法。");
  expect(tokens.some((token) => token.removed)).toBe(true);
  expect(tokens[0]).toEqual({ value: "本文提出一种" });
  expect(diffTokensOf("本文提出一种新方法。", "We propose a new method.")).toEqual([
    { value: "本文提出一种新方法。", removed: true },
    { value: "We propose a new method.", added: true },
  ]);
});
