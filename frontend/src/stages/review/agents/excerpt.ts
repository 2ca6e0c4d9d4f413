// What of a long manuscript fits into one model call: its opening, its ending, and in between the tables and the
// experiment sections that reviewers ask about most.

export const EXCERPT_BUDGET = { reviewers: 28_000, rebuttal: 14_000, draft: 12_000, issue: 8_000 } as const;

const SKIP_NOTE_ROOM = 300;
const FRAGMENT_TAIL = 1_800;
const MIN_LAST_FRAGMENT = 180;
const LATEX_TABLE = /\\begin\{(table\*?|tabular\*?)\}[\s\S]*?\\end\{\1\}/g;
const MARKDOWN_TABLE = /(?:^\|.*\|[ \t]*\n){2,16}/gm;
const KEY_HEADING =
  /^.{0,12}(?:#{1,6}\s*)?.*(?:ablation|experiment|result|eval|消融|实验|结果|验证|指标|预算|路线).*$/gim;

function keyFragments(middle: string): string[] {
  const fragments = [...middle.matchAll(LATEX_TABLE), ...middle.matchAll(MARKDOWN_TABLE)].map((match) => match[0]);
  for (const match of middle.matchAll(KEY_HEADING)) {
    if (match[0].length > 80) continue;
    fragments.push(middle.slice(match.index, match.index + match[0].length + FRAGMENT_TAIL));
  }
  return fragments;
}

function pickFragments(candidates: string[], budget: number): string[] {
  const taken: string[] = [];
  let left = budget;
  for (const fragment of candidates) {
    if (taken.some((other) => other.includes(fragment) || fragment.includes(other))) continue;
    if (fragment.length <= left) {
      taken.push(fragment);
      left -= fragment.length;
    } else {
      if (left > MIN_LAST_FRAGMENT) taken.push(`${fragment.slice(0, left - 3)}...`);
      break;
    }
  }
  return taken;
}

/** The manuscript within `budget` characters, and whether it was cut. */
export function excerptManuscript(text: string, budget: number): { text: string; cut: boolean } {
  if (text.length <= budget) return { text, cut: false };
  const headLength = Math.floor(budget / 2);
  const tailLength = Math.floor(budget * 0.22);
  const head = text.slice(0, headLength);
  const tail = text.slice(text.length - tailLength);
  const middle = text.slice(headLength, text.length - tailLength);
  const fragments = pickFragments(keyFragments(middle), budget - headLength - tailLength - SKIP_NOTE_ROOM);
  const kept = fragments.reduce((sum, fragment) => sum + fragment.length, 0);
  const omitted = middle.length - kept;
  const bridge = fragments.length
    ? `[... 中间压缩保留 ${fragments.length} 处关键表格/消融实验片段（另省略约 ${omitted} 字）...]\n${fragments.join("\n\n")}\n[... 以下为文稿讨论与结论 ...]`
    : `[... 中间省略约 ${omitted} 字以适配单轮上下文预算，以下为文稿后半部分与结论 ...]`;
  return { text: `${head}\n\n${bridge}\n\n${tail}`, cut: true };
}
