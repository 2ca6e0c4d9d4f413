// The files behind one editor: a Monaco model for each path it has shown, kept in step with the text it is given.

import type { editor } from "monaco-editor/editor";
import { createModel, monaco } from "./monaco";
import type { MonacoEditor } from "./types";

interface OpenFile {
  model: editor.ITextModel;
  view: editor.ICodeEditorViewState | null;
  /** The text last given or reported. Monaco evens out mixed line ends, so its own text may differ from it. */
  text: string;
}

const isLowSurrogate = (text: string, index: number) => (text.charCodeAt(index) & 0xfc00) === 0xdc00;

/** Replaces only the stretch that differs, so that a cursor or marker outside it stays where it is. */
function applyText(model: editor.ITextModel, given: string) {
  const old = model.getValue();
  const text = given.replace(/^\uFEFF/, "").replace(/\r\n?|\n/g, model.getEOL());
  if (old === text) return;
  const shorter = Math.min(old.length, text.length);
  let head = 0;
  let tail = 0;
  while (head < shorter && old[head] === text[head]) head++;
  if (isLowSurrogate(old, head)) head--;
  while (tail < shorter - head && old.at(-1 - tail) === text.at(-1 - tail)) tail++;
  if (isLowSurrogate(old, old.length - tail)) tail--;
  const range = monaco.Range.fromPositions(model.getPositionAt(head), model.getPositionAt(old.length - tail));
  model.pushStackElement();
  model.pushEditOperations(null, [{ range, text: text.slice(head, text.length - tail) }], () => null);
  model.pushStackElement();
}

/** The files that one editor has shown, each with its undo history and view. */
export class Documents {
  private readonly files = new Map<string, OpenFile>();
  private shown: OpenFile | null = null;
  private applying = false;

  constructor(
    readonly editor: MonacoEditor,
    private readonly onEdit: (text: string, path: string) => void,
  ) {}

  show(path: string, text: string) {
    const file = this.files.get(path) ?? this.open(path, text);
    if (file !== this.shown) {
      if (this.shown) this.shown.view = this.editor.saveViewState();
      this.shown = file;
      this.editor.setModel(file.model);
      this.editor.restoreViewState(file.view);
    }
    if (file.text === text) return;
    file.text = text;
    this.applying = true;
    applyText(file.model, text);
    this.applying = false;
  }

  keepOnly(paths: readonly string[]) {
    for (const [path, file] of this.files) {
      if (paths.includes(path)) continue;
      file.model.dispose();
      this.files.delete(path);
    }
  }

  private open(path: string, text: string): OpenFile {
    const file: OpenFile = { model: createModel(path, text), view: null, text };
    file.model.onDidChangeContent(() => {
      if (this.applying) return;
      file.text = file.model.getValue(undefined, true);
      this.onEdit(file.text, path);
    });
    this.files.set(path, file);
    return file;
  }
}
