// Markdown drafts handed to the Word editor (a literature review, a comparison matrix) as the editor's tree:
// headings, paragraphs, lists, tables and quotations, with bold, italic and code inline.

import type { JSONContent } from "@tiptap/core";

const INLINE = /(\*\*[^*]+\*\*|\*[^*]+\*|`[^`]+`)/g;

function inline(text: string): JSONContent[] {
  return text
    .split(INLINE)
    .filter(Boolean)
    .map((piece) => {
      if (piece.startsWith("**") && piece.endsWith("**") && piece.length > 4) {
        return { type: "text", text: piece.slice(2, -2), marks: [{ type: "bold" }] };
      }
      if (piece.startsWith("`") && piece.endsWith("`") && piece.length > 2) {
        return { type: "text", text: piece.slice(1, -1), marks: [{ type: "code" }] };
      }
      if (piece.startsWith("*") && piece.endsWith("*") && piece.length > 2) {
        return { type: "text", text: piece.slice(1, -1), marks: [{ type: "italic" }] };
      }
      return { type: "text", text: piece };
    });
}

const paragraph = (text: string): JSONContent => ({ type: "paragraph", content: inline(text.trim()) });

const cellsOf = (line: string) =>
  line
    .trim()
    .replace(/^\||\|$/g, "")
    .split("|")
    .map((cell) => cell.trim());

const isTableRule = (line: string | undefined) =>
  !!line && /^\s*\|?\s*:?-{3,}:?\s*(\|\s*:?-{3,}:?\s*)*\|?\s*$/.test(line);

function table(rows: string[][]): JSONContent {
  return {
    type: "table",
    attrs: { threeLine: true, repeatHeader: true, cantSplit: false },
    content: rows.map((cells, index) => ({
      type: "tableRow",
      content: cells.map((cell) => ({ type: index === 0 ? "tableHeader" : "tableCell", content: [paragraph(cell)] })),
    })),
  };
}

const LIST_ITEM = /^\s*(?:([-*+])|(\d+)[.)])\s+(.*)$/;

export function treeFromMarkdown(markdown: string): JSONContent {
  const lines = markdown.replace(/\r\n?/g, "\n").split("\n");
  const blocks: JSONContent[] = [];
  let prose: string[] = [];
  const flush = () => {
    if (prose.length) blocks.push(paragraph(prose.join(" ")));
    prose = [];
  };
  for (let index = 0; index < lines.length; index += 1) {
    const line = lines[index]!;
    const heading = /^(#{1,6})\s+(.*)$/.exec(line);
    const item = LIST_ITEM.exec(line);
    if (!line.trim()) flush();
    else if (heading) {
      flush();
      blocks.push({ type: "heading", attrs: { level: Math.min(4, heading[1]!.length) }, content: inline(heading[2]!) });
    } else if (line.includes("|") && isTableRule(lines[index + 1])) {
      flush();
      const rows = [cellsOf(line)];
      for (index += 2; index < lines.length && lines[index]!.includes("|"); index += 1)
        rows.push(cellsOf(lines[index]!));
      index -= 1;
      blocks.push(table(rows));
    } else if (item) {
      flush();
      const type = item[1] ? "bulletList" : "orderedList";
      const items: JSONContent[] = [];
      for (; index < lines.length; index += 1) {
        const next = LIST_ITEM.exec(lines[index]!);
        if (!next || (next[1] ? "bulletList" : "orderedList") !== type) break;
        items.push({ type: "listItem", content: [paragraph(next[3]!)] });
      }
      index -= 1;
      blocks.push({ type, content: items });
    } else if (line.startsWith(">")) {
      flush();
      blocks.push({ type: "blockquote", content: [paragraph(line.replace(/^>\s?/, ""))] });
    } else prose.push(line);
  }
  flush();
  return { type: "doc", content: blocks.length ? blocks : [{ type: "paragraph" }] };
}
