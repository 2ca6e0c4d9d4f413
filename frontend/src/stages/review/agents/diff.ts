// The calm diff of a polish card, its change ratio and the warnings a revision earns.

import { diffArrays } from "diff";
import { cjkShare } from "./manuscript";

export interface DiffToken {
  value: string;
  added?: boolean;
  removed?: boolean;
}

const JOINT_LIMIT = 4_500;
const EDIT_LIMIT = 1_800;
const CJK_EDIT_LIMIT_WITHOUT_SEGMENTER = 1_600;
const TIME_LIMIT_MS = 120;
const HAS_CJK = /[\u4e00-\u9fff]/;
const LATIN_TOKEN = /[A-Za-z0-9_\u00c0-\u024f]+|\s+|[^A-Za-z0-9_\u00c0-\u024f\s]/g;

const segmenter = typeof Intl.Segmenter === "function" ? new Intl.Segmenter("zh", { granularity: "word" }) : null;

function wordsOf(text: string): string[] {
  if (HAS_CJK.test(text) && segmenter) return Array.from(segmenter.segment(text), (part) => part.segment);
  if (HAS_CJK.test(text)) return Array.from(text);
  return text.match(LATIN_TOKEN) ?? [];
}

const replacement = (original: string, revised: string): DiffToken[] => [
  ...(original ? [{ value: original, removed: true }] : []),
  ...(revised ? [{ value: revised, added: true }] : []),
];

const isCrossLanguage = (a: string, b: string) => {
  const [left, right] = [cjkShare(a.replace(/\s/g, "")), cjkShare(b.replace(/\s/g, ""))];
  return (left >= 0.35 && right <= 0.08) || (right >= 0.35 && left <= 0.08);
};

function merged(tokens: DiffToken[]): DiffToken[] {
  const out: DiffToken[] = [];
  for (const token of tokens) {
    const last = out.at(-1);
    if (last && !!last.added === !!token.added && !!last.removed === !!token.removed) last.value += token.value;
    else out.push({ ...token });
  }
  return out;
}

/** Word-level tokens from the original to the revision; the whole replacement when a word diff would not help. */
export function diffTokensOf(original: string, revised: string): DiffToken[] {
  if (original === revised) return [{ value: original }];
  if (original.length + revised.length > JOINT_LIMIT || isCrossLanguage(original, revised))
    return replacement(original, revised);
  const cjk = HAS_CJK.test(original) || HAS_CJK.test(revised);
  const maxEditLength = cjk && !segmenter ? CJK_EDIT_LIMIT_WITHOUT_SEGMENTER : EDIT_LIMIT;
  const changes = diffArrays(wordsOf(original), wordsOf(revised), { maxEditLength, timeout: TIME_LIMIT_MS });
  if (!changes) return replacement(original, revised);
  return merged(
    changes.map((change) => ({
      value: change.value.join(""),
      ...(change.added && { added: true }),
      ...(change.removed && { removed: true }),
    })),
  );
}

export function changeRatioOf(original: string, revised: string, tokens: DiffToken[]): number {
  if (original.trim() === revised.trim()) return 0;
  const changed = tokens.reduce((sum, token) => sum + (token.added || token.removed ? token.value.length : 0), 0);
  const total = original.length + revised.length;
  return total === 0 ? 0 : Math.min(1, Math.round((changed / total) * 100) / 100);
}

const NUMBER = /\d+(?:\.\d+)?%?/g;
const CITATION = /\[\d+(?:\s*[-–,，]\s*\d+)*\]/g;

function missingFrom(original: string, revised: string, pattern: RegExp, minLength = 1) {
  const found = [...new Set(original.match(pattern) ?? [])].filter((item) => item.length >= minLength);
  return found.filter((item) => !revised.includes(item));
}

/** What a reviewer of the card should check: lost numbers or citations, a shrunk or swollen text, stray Markdown. */
export function computePolishRevisionWarnings(original: string, revised: string, mode: string): string[] {
  if (original === revised) return [];
  const warnings: string[] = [];
  const [a, b] = [original.length, revised.length];
  if (mode !== "zh_to_en" && a >= 40) {
    const ratio = b / a;
    if (ratio < (mode === "concise" ? 0.35 : 0.55))
      warnings.push(`字数大幅缩减（${a} → ${b} 字，保留 ${Math.round(ratio * 100)}%），请核查是否误删要点`);
    else if (ratio > 2.2) warnings.push(`字数异常膨胀（${a} → ${b} 字），请核查是否引入冗余或幻觉`);
  }
  const numbers = missingFrom(original, revised, NUMBER, 2);
  if (numbers.length > 6) warnings.push(`原文 ${numbers.length} 处数值发生变动，请仔细核对`);
  else if (numbers.length) warnings.push(`原文数值可能被改动或遗漏：${numbers.slice(0, 4).join("、")}`);
  const citations = missingFrom(original, revised, CITATION);
  if (citations.length) warnings.push(`引文编号缺失：${citations.slice(0, 4).join("、")}`);
  if (revised.includes("**") && !original.includes("**")) warnings.push("残留原始 Markdown 符号 **");
  return warnings;
}
