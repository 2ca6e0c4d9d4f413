// The assistant's proposed edits: the document context it reads, the edits it answers with, the checks that stop an
// edit touching numbers or citations, and applying an edit as a tracked or a direct change of the smallest extent.

import type { Editor } from "@tiptap/core";
import { Fragment } from "@tiptap/pm/model";
import { diffWordsWithSpace } from "diff";
import { trackedReplace } from "./tracking";
import { visibleBlocks } from "./visible";

export interface ProposedEdit {
  /** "P" and the paragraph's number in the context. */
  paragraph: string;
  original: string;
  revised: string;
  reason?: string;
}

/** The context file the assistant reads each turn: every paragraph with its mark, and the selection. */
export function documentContext(editor: Editor, fileName: string): string {
  const lines = visibleBlocks(editor.state.doc).map(({ node, text }, index) => {
    const heading = node.type.name === "heading" ? `${"#".repeat(Number(node.attrs.level))} ` : "";
    return `[P${index + 1}] ${heading}${text}`;
  });
  const { from, to } = editor.state.selection;
  const selected = editor.state.doc.textBetween(from, to, "\n");
  return [
    `# 文稿：${fileName}`,
    selected ? `\n## 当前选区\n${selected}\n` : "",
    "## 正文（每段前是段落标识）",
    ...lines,
  ].join("\n");
}

const EDIT_FORMAT = `如需修改，在回复末尾给出一个 json 代码块：{"edits":[{"paragraph":"P3","original":"原文中要改的连续文字","revised":"改后的文字","reason":"理由"}]}。original 必须逐字取自该段；不需要修改时给出 {"edits":[]}。`;

/** The task sent with the question: in the question-and-answer mode nothing may be changed. */
export const taskFor = (mode: AssistantMode, question: string) =>
  mode === "问答" ? `${question}\n\n（本轮只回答问题，不提出对文稿的修改。）` : `${question}\n\n${EDIT_FORMAT}`;

export type AssistantMode = "问答" | "留痕" | "直改";

const isEdit = (value: unknown): value is ProposedEdit =>
  typeof value === "object" &&
  value !== null &&
  typeof (value as ProposedEdit).paragraph === "string" &&
  typeof (value as ProposedEdit).original === "string" &&
  typeof (value as ProposedEdit).revised === "string";

/** The answer's prose, and the edits of its last json block. */
export function readReply(reply: string): { prose: string; edits: ProposedEdit[] } {
  const blocks = [...reply.matchAll(/```json\s*([\s\S]*?)```/g)];
  const last = blocks.at(-1);
  if (!last) return { prose: reply.trim(), edits: [] };
  let edits: ProposedEdit[] = [];
  try {
    const parsed: unknown = JSON.parse(last[1]!);
    const list = Array.isArray(parsed) ? parsed : (parsed as { edits?: unknown }).edits;
    edits = Array.isArray(list) ? list.filter(isEdit) : [];
  } catch {
    edits = [];
  }
  return { prose: reply.replace(last[0], "").trim(), edits };
}

const NUMBER = /\d+(?:[.,]\d+)*%?/g;
const CITATION =
  /\[\s*\d+(?:\s*[-–,，]\s*\d+)*\s*\]|\\cite[a-z]*\{[^}]*\}|\[@[^\]]+\]|[(（][^()（）]*?(?:19|20)\d{2}[a-z]?[)）]/g;

const sorted = (text: string, pattern: RegExp) => [...text.matchAll(pattern)].map(([found]) => found).sort();
const sameItems = (a: string[], b: string[]) => a.length === b.length && a.every((item, index) => item === b[index]);

/** Why an edit may not be written automatically, or null. Numbers and citations must stay exactly as they were. */
export function invariantBreak({ original, revised }: ProposedEdit): string | null {
  if (!sameItems(sorted(original, CITATION), sorted(revised, CITATION))) return "改动了引文标记";
  if (!sameItems(sorted(original, NUMBER), sorted(revised, NUMBER))) return "改动了数字";
  return null;
}

/**
 * Writes an edit into its paragraph, word by word, so that only what changed is marked. Gives false when the
 * paragraph or its original text is not found.
 */
export function applyEdit(editor: Editor, edit: ProposedEdit, tracked: boolean, author: string): boolean {
  const index = Number(/^P(\d+)$/.exec(edit.paragraph.trim())?.[1]) - 1;
  const block = visibleBlocks(editor.state.doc)[index];
  if (!block || !edit.original) return false;
  const { text, positions } = block;
  const start = text.indexOf(edit.original);
  if (start < 0) return false;
  const { state } = editor;
  const tr = state.tr;
  const at = (offset: number) =>
    offset < positions.length ? positions[offset]! : positions[positions.length - 1]! + 1;
  const changes: { from: number; to: number; text: string }[] = [];
  let offset = start;
  for (const part of diffWordsWithSpace(edit.original, edit.revised)) {
    if (part.added) {
      const last = changes.at(-1);
      if (last && last.to === at(offset) && !last.text) last.text = part.value;
      else changes.push({ from: at(offset), to: at(offset), text: part.value });
    } else if (part.removed) {
      changes.push({ from: at(offset), to: at(offset + part.value.length), text: "" });
      offset += part.value.length;
    } else offset += part.value.length;
  }
  for (const change of changes.reverse()) {
    const marks = state.doc.resolve(change.from).marks();
    const content = change.text ? Fragment.from(state.schema.text(change.text, marks)) : Fragment.empty;
    if (tracked) trackedReplace(tr, state, change.from, change.to, content, author);
    else tr.replaceWith(change.from, change.to, content);
  }
  editor.view.dispatch(tr.setMeta("trackedAlready", true));
  return true;
}
