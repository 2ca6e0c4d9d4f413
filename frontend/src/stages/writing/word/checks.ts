// The document checks a reviewer would run before sending a manuscript out: placeholders left in, stock phrases of
// machine-written prose, claims stated as absolute, tables that break across a page, and numeric citations that do
// not meet the reference list.

import type { EditorState } from "@tiptap/pm/state";
import { splitRows } from "./pages";
import { rangeOf, visibleBlocks, type VisibleBlock } from "./visible";

export type CheckKind = "placeholder" | "cliche" | "absolute" | "tableSplit" | "citation";

export interface Finding {
  kind: CheckKind;
  /** Document range to show. */
  from: number;
  to: number;
  text: string;
  advice: string;
}

export const CHECK_NAMES: Record<CheckKind, string> = {
  placeholder: "占位符",
  cliche: "AI 套话",
  absolute: "绝对化表述",
  tableSplit: "表格跨页",
  citation: "引用不一致",
};

const PLACEHOLDER = /【[^】]*】|\bTODO\b|\bTBD\b|\bXXX+\b|\?\?+|\[citation needed\]|（此处[^）]*）/gi;
const CLICHES =
  /值得注意的是|综上所述|不可否认|在当今(?:社会|时代)?|随着[^，。]{1,12}的(?:快速|迅猛|飞速)发展|深入探讨|至关重要|发挥着重要作用|delve into|in today's (?:world|fast-paced)|it is worth noting that|plays? a (?:crucial|pivotal) role|a testament to|in the realm of/gi;
const ABSOLUTE =
  /首次|完全解决|彻底解决|毫无疑问|绝对|无一例外|证明了|\b(?:undoubtedly|unprecedented|always|never|completely solves?|proves?|the first to)\b/gi;
const NUMERIC_CITATION = /\[(\d+(?:\s*[-–,，]\s*\d+)*)\]/g;
const REFERENCES_HEADING = /^(参考文献|references|bibliography)$/i;

function matches(kind: CheckKind, pattern: RegExp, advice: string, blocks: VisibleBlock[]): Finding[] {
  return blocks.flatMap((block) =>
    [...block.text.matchAll(pattern)].map((found) => ({
      kind,
      ...rangeOf(block, found.index, found[0].length),
      text: found[0],
      advice,
    })),
  );
}

const numbersOf = (list: string) =>
  list.split(/[,，]/).flatMap((part) => {
    const [first, last] = part.split(/[-–]/).map((value) => Number(value.trim()));
    if (last === undefined || !Number.isFinite(last)) return [first!];
    return Array.from({ length: Math.max(0, Math.min(last - first!, 500)) + 1 }, (_, index) => first! + index);
  });

function citationFindings(blocks: VisibleBlock[]): Finding[] {
  const headingAt = blocks.findIndex(
    ({ node, text }) => node.type.name === "heading" && REFERENCES_HEADING.test(text.trim()),
  );
  if (headingAt < 0) return [];
  const references = blocks
    .slice(headingAt + 1)
    .filter(({ text, node }) => node.type.name !== "heading" && text.trim());
  const body = blocks.slice(0, headingAt);
  const cited = new Set<number>();
  const findings: Finding[] = [];
  for (const block of body) {
    for (const found of block.text.matchAll(NUMERIC_CITATION)) {
      const numbers = numbersOf(found[1]!);
      numbers.forEach((number) => cited.add(number));
      const missing = numbers.filter((number) => number < 1 || number > references.length);
      if (missing.length) {
        findings.push({
          kind: "citation",
          ...rangeOf(block, found.index, found[0].length),
          text: found[0],
          advice: `参考文献只有 ${references.length} 条，找不到第 ${missing.join("、")} 条`,
        });
      }
    }
  }
  if (cited.size === 0) return findings;
  references.forEach((block, index) => {
    if (cited.has(index + 1) || !block.positions.length) return;
    findings.push({
      kind: "citation",
      ...rangeOf(block, 0, block.positions.length),
      text: block.text.slice(0, 40),
      advice: `第 ${index + 1} 条参考文献在正文中未被引用`,
    });
  });
  return findings;
}

function tableFindings(state: EditorState): Finding[] {
  const tables = new Set<number>();
  for (const pos of splitRows(state)) {
    const $pos = state.doc.resolve(pos);
    for (let depth = $pos.depth; depth > 0; depth -= 1) {
      if ($pos.node(depth).type.name === "table") tables.add($pos.before(depth));
    }
  }
  return [...tables].map((pos) => {
    const table = state.doc.nodeAt(pos)!;
    return {
      kind: "tableSplit" as const,
      from: pos,
      to: pos + table.nodeSize,
      text: table.textContent.slice(0, 40),
      advice: "表格被分到两页；确认续表表头，或调整位置使其完整",
    };
  });
}

export function checkDocument(state: EditorState): Finding[] {
  const blocks = visibleBlocks(state.doc);
  return [
    ...matches("placeholder", PLACEHOLDER, "稿件中仍有待补内容", blocks),
    ...matches("cliche", CLICHES, "常见的机器写作套话，建议改写为具体表述", blocks),
    ...matches("absolute", ABSOLUTE, "绝对化表述，需有充分证据或改为有限定的说法", blocks),
    ...tableFindings(state),
    ...citationFindings(blocks),
  ].sort((a, b) => a.from - b.from);
}
