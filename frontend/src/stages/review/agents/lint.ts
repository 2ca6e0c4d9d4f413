// The offline check before submission: what a careful co-author would circle in the manuscript without a model.

import type { Paragraph } from "./manuscript";

export interface LintFinding {
  id: string;
  severity: "warn" | "info";
  category: "placeholder" | "markdown" | "wording" | "punctuation" | "balance" | "anonymity";
  paragraphId: string;
  sectionTitle: string;
  message: string;
  excerpt: string;
  suggestion: string;
}

type Check = (
  text: string,
) => (Omit<LintFinding, "id" | "paragraphId" | "sectionTitle" | "excerpt"> & { at: number; length: number }) | null;

const MAX_FINDINGS = 60;
const EXCERPT_SIDE = 24;

const found =
  (
    pattern: RegExp,
    make: (match: string) => Omit<LintFinding, "id" | "paragraphId" | "sectionTitle" | "excerpt">,
  ): Check =>
  (text) => {
    const match = pattern.exec(text);
    return match ? { ...make(match[0]), at: match.index, length: match[0].length } : null;
  };

const PAIRS: [string, string][] = [
  ["(", ")"],
  ["（", "）"],
  ["[", "]"],
  ["【", "】"],
  ["“", "”"],
  ["《", "》"],
];

function unbalanced(text: string): ReturnType<Check> {
  if (text.length < 16 || /^\d+[)）]/.test(text)) return null;
  for (const [open, close] of PAIRS) {
    const finding = (message: string, at: number) => ({
      severity: "warn" as const,
      category: "balance" as const,
      message,
      suggestion: `请检查「${open}${close}」是否成对`,
      at,
      length: 1,
    });
    let depth = 0;
    for (let at = 0; at < text.length; at++) {
      if (text[at] === open) depth++;
      else if (text[at] === close && --depth < 0) return finding(`检测到未配对的「${close}」`, at);
    }
    if (depth > 0) return finding(`检测到未闭合的「${open}」`, text.lastIndexOf(open));
  }
  return null;
}

const ENGLISH_STOCK: [string, string][] = [
  ["in order to", "可精简为 to"],
  ["due to the fact that", "可精简为 because"],
  ["it is worth noting that", "属于冗余过渡语，可直接陈述结论"],
  ["play a crucial role in", "高频 AI 套话，建议替换为具体作用机制"],
  ["delve into", "高频 AI 词汇，建议换用 investigate / examine"],
  ["comprehensive landscape", "高频 AI 套话，建议具体化"],
];
const CHINESE_STOCK = [
  /综上所述，本文不仅/,
  /值得注意的是，/,
  /总而言之，/,
  /具有重要意义和广阔的应用前景/,
  /闭环赋能/,
  /赋能/,
  /抓手/,
  /显著提升了.{0,20}?的性能表现/,
];

function englishStock(text: string): ReturnType<Check> {
  const lower = text.toLowerCase();
  for (const [phrase, tip] of ENGLISH_STOCK) {
    const at = lower.indexOf(phrase);
    if (at >= 0)
      return {
        severity: "info",
        category: "wording",
        message: `表达可精简/去 AI 味：「${text.slice(at, at + phrase.length)}」`,
        suggestion: tip,
        at,
        length: phrase.length,
      };
  }
  return null;
}

function chineseStock(text: string): ReturnType<Check> {
  for (const pattern of CHINESE_STOCK) {
    const match = pattern.exec(text);
    if (match)
      return {
        severity: "info",
        category: "wording",
        message: `高频套话/AI 痕迹：「${match[0]}」`,
        suggestion: "建议替换为具体事实、数据或机制描述",
        at: match.index,
        length: match[0].length,
      };
  }
  return null;
}

const CHECKS: Check[] = [
  found(/\[(?:待填|待补充|待补)\]|\[(?:TODO|TBD|INSERT)[^\]]*\]|\b(?:TBD|TODO|FIXME|XXX)\b/, (match) => ({
    severity: "warn",
    category: "placeholder",
    message: `包含未填写占位符「${match}」`,
    suggestion: "提交/投稿前请替换为真实内容或删除占位标记",
  })),
  found(/\*\*[^*\n]{2,40}\*\*|^#{1,6}\s/m, () => ({
    severity: "warn",
    category: "markdown",
    message: "正文混入原始 Markdown 符号（如 ** 或 #）",
    suggestion: "建议清理为 Word 原生加粗/标题格式",
  })),
  found(/\b([A-Za-z]+)\s+\1\b/i, (match) => ({
    severity: "warn",
    category: "wording",
    message: `英文重复词「${match}」`,
    suggestion: "请删除多余的重复单词",
  })),
  found(/(?<=[\u4e00-\u9fff])[,;:!?](?=[\u4e00-\u9fff])/, (match) => ({
    severity: "info",
    category: "punctuation",
    message: `中文语境混用半角标点「${match}」`,
    suggestion: "建议统一为中文全角标点（，；：！？）",
  })),
  found(/(?!……)[，。；：！？、]{2,}/, (match) => ({
    severity: "warn",
    category: "punctuation",
    message: `连续重复中文标点「${match}」`,
    suggestion: "请删除多余的标点",
  })),
  unbalanced,
  englishStock,
  chineseStock,
  found(/[\w.+-]+@[\w-]+(?:\.[\w-]+)+/, () => ({
    severity: "info",
    category: "anonymity",
    message: "含邮箱地址（若投双盲评审请脱敏）",
    suggestion: "双盲投稿前请删除或替换为匿名信息",
  })),
  found(/github\.com\/(?!anonymous)[\w.-]+\/[\w.-]+/i, () => ({
    severity: "info",
    category: "anonymity",
    message: "含非匿名 GitHub 仓库链接（双盲投稿请替换为匿名链接）",
    suggestion: "可改用匿名代码托管链接",
  })),
  found(/(?:No\.|编号)\s*[:：]?\s*\d{6,}|\b[A-Z]{1,4}\d{5,}\b/, () => ({
    severity: "info",
    category: "anonymity",
    message: "含项目/基金编号（双盲投稿请核查是否需隐藏）",
    suggestion: "双盲投稿前请确认是否需要隐藏",
  })),
];

export function runOfflinePreflightLint(paragraphs: Paragraph[]): LintFinding[] {
  const findings: LintFinding[] = [];
  for (const paragraph of paragraphs) {
    if (paragraph.role === "code" || paragraph.role === "reference") continue;
    for (const check of CHECKS) {
      const hit = check(paragraph.text);
      if (!hit) continue;
      const { at, length, ...rest } = hit;
      findings.push({
        ...rest,
        id: `lint_${findings.length + 1}`,
        paragraphId: paragraph.id,
        sectionTitle: paragraph.sectionTitle,
        excerpt: paragraph.text.slice(Math.max(0, at - EXCERPT_SIDE), at + length + EXCERPT_SIDE),
      });
      if (findings.length >= MAX_FINDINGS) return findings;
    }
  }
  return findings;
}
