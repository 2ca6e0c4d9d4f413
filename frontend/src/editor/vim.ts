import { initVimMode, VimMode } from "monaco-vim";
import type { MonacoEditor } from "./types";

interface ExCommands {
  Vim: { defineEx: (name: string, short: string, run: (adapter: { editor: MonacoEditor }) => void) => void };
}

/** Gives an editor Vim's keys; ":w" runs the editor's action named `saveAction`. */
export function startVim(editor: MonacoEditor, statusLine: HTMLElement, saveAction: string) {
  (VimMode as unknown as ExCommands).Vim.defineEx("write", "w", (adapter) =>
    adapter.editor.getAction(saveAction)?.run(),
  );
  return initVimMode(editor, statusLine);
}
