// The editor's tree in the core's form. The editor gives every attribute its default; the core's form names only
// those that are set, so a save sends no attribute the document did not have.

import type { JSONContent } from "@tiptap/core";
import type { EditorNode } from "@/native/docx";

/** Values that mean "not set" for the attribute of that name. */
const UNSET: Record<string, unknown[]> = { colspan: [1], rowspan: [1], display: [false] };
/** Attributes that the core always wants. */
const ALWAYS = new Set(["threeLine", "repeatHeader", "cantSplit", "level", "latex", "src"]);

function cleanAttrs(attrs: Record<string, unknown> | undefined) {
  if (!attrs) return undefined;
  const kept = Object.entries(attrs).filter(
    ([name, value]) => ALWAYS.has(name) || (value != null && value !== false && !UNSET[name]?.includes(value)),
  );
  return kept.length ? Object.fromEntries(kept) : undefined;
}

export function toEditorNode(node: JSONContent): EditorNode {
  const result: EditorNode = { type: node.type ?? "paragraph" };
  const attrs = cleanAttrs(node.attrs);
  if (attrs) result.attrs = attrs;
  if (node.text !== undefined) result.text = node.text;
  if (node.marks?.length) {
    result.marks = node.marks.map(({ type, attrs: markAttrs }) => {
      const kept = cleanAttrs(markAttrs);
      return kept ? { type, attrs: kept } : { type };
    });
  }
  if (node.content) result.content = node.content.map(toEditorNode);
  else if (node.type !== "text" && node.type !== "hardBreak" && node.type !== "image" && !isAtom(node.type)) {
    result.content = [];
  }
  return result;
}

const isAtom = (type: string | undefined) =>
  type === "mathInline" || type === "mathBlock" || type === "pageBreak" || type === "horizontalRule";

/** The text of a tree as a reader sees it: tracked deletions left out. */
export function visibleText(node: JSONContent): string {
  if (node.type === "text") return node.marks?.some((mark) => mark.type === "trackDelete") ? "" : (node.text ?? "");
  const inner = (node.content ?? []).map(visibleText).join("");
  return node.type === "paragraph" || node.type === "heading" ? `${inner}\n` : inner;
}
