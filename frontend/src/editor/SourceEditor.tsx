import { useEffect, useLayoutEffect, useRef, useState, type RefObject } from "react";
import { useLatest } from "@/ui";
import { Documents } from "./documents";
import { monaco, useEditorTheme, withDefaults } from "./monaco";
import type { CodeEditorProps, EditorMarker, EditorPosition, MonacoEditor } from "./types";

const SAVE_ACTION = "orvanta.save";
const REVEAL_MARK_MS = 1800;
const SEVERITIES = {
  error: monaco.MarkerSeverity.Error,
  warning: monaco.MarkerSeverity.Warning,
  info: monaco.MarkerSeverity.Info,
};

function createEditor(host: HTMLElement, props: RefObject<CodeEditorProps>): Documents {
  const editor = monaco.editor.create(host, { ...withDefaults(props.current.options), model: null });
  editor.addAction({
    id: SAVE_ACTION,
    label: "保存",
    keybindings: [monaco.KeyMod.CtrlCmd | monaco.KeyCode.KeyS],
    run: () => props.current.onSave?.(),
  });
  return new Documents(editor, (text, path) => props.current.onChange?.(text, path));
}

function setMarkers(editor: MonacoEditor, markers: readonly EditorMarker[]) {
  const model = editor.getModel();
  if (!model) return;
  const placed = markers.map(({ line, message, severity }) => {
    const { lineNumber } = model.validatePosition({ lineNumber: line, column: 1 });
    return {
      message,
      severity: SEVERITIES[severity],
      startLineNumber: lineNumber,
      startColumn: model.getLineFirstNonWhitespaceColumn(lineNumber) || 1,
      endLineNumber: lineNumber,
      endColumn: model.getLineMaxColumn(lineNumber),
    };
  });
  monaco.editor.setModelMarkers(model, "orvanta", placed);
}

function revealPosition(editor: MonacoEditor, { line, column = 1 }: EditorPosition) {
  // The editor may have come into view in this very render, before its own observer has measured it.
  editor.layout();
  editor.setPosition({ lineNumber: line, column });
  editor.revealLineInCenter(line, monaco.editor.ScrollType.Immediate);
  editor.focus();
  const mark = editor.createDecorationsCollection([
    { range: new monaco.Range(line, 1, line, 1), options: { isWholeLine: true, className: "bg-marker" } },
  ]);
  setTimeout(() => mark.clear(), REVEAL_MARK_MS);
}

function useVim(editor: MonacoEditor | undefined, enabled: boolean | undefined) {
  const statusLine = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!editor || !enabled) return;
    let wanted = true;
    let mode: { dispose: () => void } | undefined;
    void import("./vim").then(({ startVim }) => {
      if (wanted) mode = startVim(editor, statusLine.current!, SAVE_ACTION);
    });
    return () => {
      wanted = false;
      mode?.dispose();
    };
  }, [editor, enabled]);
  return statusLine;
}

export default function SourceEditor(props: CodeEditorProps) {
  const { path, value, openPaths, markers, reveal, options, vimMode } = props;
  const latest = useLatest(props);
  const host = useRef<HTMLDivElement>(null);
  const [documents, setDocuments] = useState<Documents>();
  const editor = documents?.editor;
  useEditorTheme();

  useLayoutEffect(() => {
    const created = createEditor(host.current!, latest);
    setDocuments(created);
    return () => {
      created.editor.dispose();
      created.keepOnly([]);
    };
  }, [latest]);

  useLayoutEffect(() => documents?.show(path, value), [documents, path, value]);
  useEffect(() => documents?.keepOnly([path, ...(openPaths ?? [])]), [documents, path, openPaths]);
  useEffect(() => editor && latest.current.onMount?.(editor, monaco), [editor, latest]);
  useEffect(() => editor && setMarkers(editor, markers ?? []), [editor, path, markers]);
  useEffect(() => void (editor && reveal && revealPosition(editor, reveal)), [editor, reveal]);
  useEffect(() => {
    editor?.updateOptions(withDefaults(options));
    // Indentation belongs to the file's model, which would otherwise keep what it guessed from the text.
    editor?.getModel()?.updateOptions({ tabSize: options?.tabSize, insertSpaces: options?.insertSpaces });
  }, [editor, path, options]);
  const statusLine = useVim(editor, vimMode);

  return (
    <div className="flex min-h-0 min-w-0 flex-1 flex-col">
      <div className="relative flex-1">
        <div ref={host} className="absolute inset-0" />
      </div>
      {vimMode && (
        <div
          ref={statusLine}
          className="h-6 shrink-0 border-t bg-canvas px-3 font-mono text-xs leading-6 text-muted [&_input]:outline-none"
        />
      )}
    </div>
  );
}
