// What ties Monaco to the open project: its keys, the selection, formatting, and completion of labels and citations.

import type { IDisposable, languages } from "monaco-editor/editor";
import type { MonacoApi, MonacoEditor } from "@/editor";
import { fileKind } from "@/files/tree";
import { unique } from "@/lib/values";
import { compile, jumpToPdf } from "../session/commands";
import { compileTarget } from "../session/engine";
import type { Workspace } from "../session/workspace";
import { formatLines } from "./format";
import { bibEntries, labelsIn } from "./keys";

/** A citing or referring command whose argument is being typed, and the key so far. */
const OPEN_ARGUMENT = /\\(?:([a-zA-Z]*cite[a-z]*)|(?!href)[a-zA-Z]*ref)\*?(?:\[[^\]]*\])*\{(?:[^{}]*,\s*)?([^{},]*)$/;

/** Templates and formatted copies in the project are papers of their own, with their own keys. */
async function keysFor({ buffers, explorer }: Workspace, citing: boolean): Promise<string[]> {
  const home = compileTarget(buffers.store.getState().active ?? "").folder;
  const files = explorer.files.filter(
    (path) => fileKind(path) === (citing ? "bib" : "tex") && compileTarget(path).folder === home,
  );
  const texts = await Promise.all(files.map((path) => buffers.textOf(path).catch(() => "")));
  return unique(texts.flatMap((text) => (citing ? bibEntries(text).map(({ key }) => key) : labelsIn(text))));
}

function keyCompletion(
  workspace: Workspace,
  editor: MonacoEditor,
  monaco: MonacoApi,
): languages.CompletionItemProvider {
  return {
    triggerCharacters: ["{", ","],
    async provideCompletionItems(model, { lineNumber, column }) {
      const match = OPEN_ARGUMENT.exec(model.getLineContent(lineNumber).slice(0, column - 1));
      if (!match || model !== editor.getModel()) return undefined;
      const [, citing, typed = ""] = match;
      const range = new monaco.Range(lineNumber, column - typed.length, lineNumber, column);
      const kind = monaco.languages.CompletionItemKind.Reference;
      const keys = await keysFor(workspace, citing !== undefined);
      return { suggestions: keys.map((key) => ({ label: key, insertText: key, kind, range })) };
    },
  };
}

function formatter(monaco: MonacoApi): languages.DocumentRangeFormattingEditProvider {
  return {
    provideDocumentRangeFormattingEdits(model, { startLineNumber, endLineNumber }, indentation) {
      const lines = model.getLinesContent();
      return formatLines(lines, indentation).flatMap((text, index) => {
        const line = index + 1;
        if (line < startLineNumber || line > endLineNumber || text === lines[index]) return [];
        return { range: new monaco.Range(line, 1, line, model.getLineMaxColumn(line)), text };
      });
    },
  };
}

/** Gives the function that undoes it all. */
export function connectEditor(workspace: Workspace, editor: MonacoEditor, monaco: MonacoApi) {
  const { KeyMod, KeyCode } = monaco;
  const action = (id: string, label: string, keybinding: number, run: (workspace: Workspace) => unknown) =>
    editor.addAction({
      id: `orvanta.${id}`,
      label,
      keybindings: [keybinding],
      contextMenuGroupId: "navigation",
      run: () => void run(workspace),
    });

  function publishPlace() {
    const range = editor.getSelection();
    if (!range) return;
    const cursor = { line: range.positionLineNumber, column: range.positionColumn };
    workspace.view.setState({ cursor, selection: editor.getModel()?.getValueInRange(range) ?? "" });
  }

  const parts: IDisposable[] = [
    action("compile", "编译", KeyMod.CtrlCmd | KeyCode.Enter, compile),
    action("jumpToPdf", "在 PDF 中定位", KeyMod.CtrlCmd | KeyMod.Alt | KeyCode.KeyJ, jumpToPdf),
    editor.onDidChangeCursorSelection(publishPlace),
    editor.onDidChangeModel(publishPlace),
    monaco.languages.registerCompletionItemProvider("latex", keyCompletion(workspace, editor, monaco)),
    monaco.languages.registerDocumentRangeFormattingEditProvider(["latex", "bibtex"], formatter(monaco)),
  ];
  publishPlace();
  return () => parts.forEach((part) => part.dispose());
}
