// The assistant's changes to files. They go through the editor's buffers, so they build on unsaved typing and can
// also be taken back with Ctrl+Z.

import { applyPatch, diffLines, structuredPatch } from "diff";
import { confirm } from "@/ui";
import { projectPath } from "../session/folder";
import type { Workspace } from "../session/workspace";
import type { ModifiedFile } from "./messages";

/** Git's hooks, the agent's settings and latexmk's start-up file all hold code that gets run. */
const OFF_LIMITS = /(^|\/)(\.|latexmkrc$)/;

export const isOpenToAssistant = (path: string) => !OFF_LIMITS.test(path);

/** Checks a path that the model named. */
export function assistantPath(named: string): string {
  const path = projectPath(named);
  if (!path || !isOpenToAssistant(path)) throw new Error(`助手不能访问此路径: ${named}`);
  return path;
}

/** `change` gets the file's text, or null when there is no such file yet. The change is not saved yet. */
export async function changeFile(
  { buffers, explorer, folder }: Workspace,
  path: string,
  change: (text: string | null) => string,
): Promise<ModifiedFile> {
  if (!buffers.get(path) && (await folder.readIfPresent(path)) === null) {
    const after = change(null);
    await folder.write(path, after);
    await explorer.reload();
    return { path, before: "", after, created: true, verdict: "open" };
  }
  await buffers.hold(path);
  const before = buffers.get(path)?.text;
  if (before === undefined) throw new Error(`${path} 不是文本文件`);
  const after = change(before);
  buffers.edit(path, after);
  return { path, before, after, created: false, verdict: "open" };
}

/** Models write line feeds, whatever the file uses. */
export function replaceOnce(text: string, oldText: string, newText: string): string {
  const inFileStyle = (piece: string) => (text.includes("\r\n") ? piece.replace(/\r?\n/g, "\r\n") : piece);
  const pieces = oldText ? text.split(inFileStyle(oldText)) : [];
  if (pieces.length < 2) throw new Error("文件中找不到 old_text，请先读取文件并逐字复制");
  if (pieces.length > 2) throw new Error(`old_text 出现了 ${pieces.length - 1} 次，请带上更多上下文`);
  return pieces.join(inFileStyle(newText));
}

/** `current` without the edit but with what was typed since; null when the two overlap. */
export function withoutEdit(current: string, { before, after }: Pick<ModifiedFile, "before" | "after">): string | null {
  if (current === after) return before;
  const reverted = applyPatch(current, structuredPatch("", "", after, before, "", "", { context: 1 }));
  return reverted === false ? null : reverted;
}

/** Tells whether the edit was taken back; the user may decline to lose later work with it. */
export async function undoEdit(workspace: Workspace, edit: ModifiedFile): Promise<boolean> {
  const { buffers, explorer } = workspace;
  const current = await buffers.textOf(edit.path);
  const reverted = edit.created && current !== edit.after ? null : withoutEdit(current, edit);
  const question = { title: `${edit.path} 此后又有改动`, message: "撤销助手的修改会一并丢弃这些改动。" };
  if (reverted === null && !(await confirm({ ...question, confirmLabel: "仍然撤销", danger: true }))) return false;
  if (edit.created) {
    await explorer.remove(edit.path);
  } else {
    await changeFile(workspace, edit.path, () => reverted ?? edit.before);
    await buffers.save(edit.path);
  }
  return true;
}

export function countChangedLines({ before, after }: ModifiedFile) {
  const changes = diffLines(before, after);
  const lines = (kind: "added" | "removed") => changes.reduce((sum, part) => sum + (part[kind] ? part.count : 0), 0);
  return { added: lines("added"), removed: lines("removed") };
}
