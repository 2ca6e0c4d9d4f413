import { expect, test } from "vitest";
import { runOfflinePreflightLint } from "./lint";
import { extractStructuredParagraphsFromText } from "./manuscript";

test.each([
  ["结果见表 [待填]，需要补充。", "包含未填写占位符「[待填]」"],
  ["We show **strong** gains on the benchmark here.", "正文混入原始 Markdown 符号（如 ** 或 #）"],
  ["We evaluate the the model on graphs of many sizes.", "英文重复词「the the」"],
  ["本文提出方法,并验证有效。", "中文语境混用半角标点「,」"],
  ["本文提出方法，，并验证。", "连续重复中文标点「，，」"],
  ["这是一个很长的句子（没有闭合的括号并且继续", "检测到未闭合的「（」"],
  ["We use dropout in order to regularise the network.", "表达可精简/去 AI 味：「in order to」"],
  ["该平台为产业赋能。", "高频套话/AI 痕迹：「赋能」"],
  ["Write to alice@uni.edu for the data.", "含邮箱地址（若投双盲评审请脱敏）"],
  ["Code is at https://github.com/alice/sparse now.", "含非匿名 GitHub 仓库链接（双盲投稿请替换为匿名链接）"],
  ["本研究受国家自然科学基金资助，编号 62176001。", "含项目/基金编号（双盲投稿请核查是否需隐藏）"],
])("%s", (text, message) => {
  const { paragraphs } = extractStructuredParagraphsFromText(text);
  expect(runOfflinePreflightLint(paragraphs).map((finding) => finding.message)).toEqual([message]);
});

test("code and references are not linted, and findings are numbered", () => {
  const { paragraphs } = extractStructuredParagraphsFromText(
    "TODO first.\n\n参考文献\n\n[1] TODO a reference entry here.\n\nAnd TODO again.",
  );
  expect(runOfflinePreflightLint(paragraphs).map((finding) => `${finding.id} ${finding.paragraphId}`)).toEqual([
    "lint_1 txt_0",
    "lint_2 txt_3",
  ]);
});
