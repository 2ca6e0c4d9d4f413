// The shapes that the editor components take and give, so that a stage can name them without loading Monaco.

import type * as Monaco from "monaco-editor/editor";

export type MonacoApi = typeof Monaco;
export type MonacoEditor = Monaco.editor.IStandaloneCodeEditor;
export type EditorOptions = Monaco.editor.IEditorOptions & Monaco.editor.IGlobalEditorOptions;

/** Lines and columns count from 1. */
export interface EditorPosition {
  line: number;
  column?: number;
}

export interface EditorMarker {
  line: number;
  message: string;
  severity: "error" | "warning" | "info";
}

export interface CodeEditorProps {
  /** Names the file and chooses its language. Each path keeps its own undo history, cursor and scroll position. */
  path: string;
  /** A value that differs from the editor's text is applied as one edit, which can be undone and is not reported. */
  value: string;
  onChange?: (value: string, path: string) => void;
  /** The paths still open; what is kept for any other is released. Without it only the current path is kept. */
  openPaths?: readonly string[];
  /** Ctrl+S, and ":w" in Vim mode. */
  onSave?: () => void;
  /** Each new object moves the cursor there, centres and marks the line, and takes the focus. */
  reveal?: EditorPosition | null;
  markers?: readonly EditorMarker[];
  vimMode?: boolean;
  /** Laid over the defaults. Keep its identity stable. */
  options?: EditorOptions;
  /** For actions, selections and whatever else the properties do not cover. May return a clean-up. */
  onMount?: (editor: MonacoEditor, monaco: MonacoApi) => void | (() => void);
}

export interface DiffEditorProps {
  /** Chooses the language. */
  path: string;
  original: string;
  modified: string;
  /** One column even where two would fit. */
  inline?: boolean;
  options?: EditorOptions;
}
