// Monaco, set up once: its worker, the languages of a research workspace, the two themes and the default options.

import * as monaco from "monaco-editor/editor";
import EditorWorker from "monaco-editor/editor/editor.worker?worker";
import "monaco-editor/features/register.all";
import "monaco-editor/languages/definitions/cpp/register";
import "monaco-editor/languages/definitions/ini/register";
import "monaco-editor/languages/definitions/javascript/register";
import "monaco-editor/languages/definitions/julia/register";
import "monaco-editor/languages/definitions/markdown/register";
import "monaco-editor/languages/definitions/python/register";
import "monaco-editor/languages/definitions/r/register";
import "monaco-editor/languages/definitions/shell/register";
import "monaco-editor/languages/definitions/xml/register";
import "monaco-editor/languages/definitions/yaml/register";
import { useLayoutEffect } from "react";
import { useIsDark } from "@/ui";
import { LANGUAGES } from "./languages";
import { editorTheme, token } from "./theme";
import type { EditorOptions } from "./types";

export { monaco };

// Under the window's own scheme the worker does not load from its default address.
globalThis.MonacoEnvironment = { getWorker: () => new EditorWorker() };

for (const { id, extensions, configuration, grammar } of LANGUAGES) {
  monaco.languages.register({ id, extensions });
  monaco.languages.setLanguageConfiguration(id, configuration);
  monaco.languages.setMonarchTokensProvider(id, grammar);
}
// The script grammar colours JSON well, which spares a language worker.
monaco.languages.register({ id: "javascript", extensions: [".json", ".jsonl"] });

export function createModel(path: string, text: string) {
  const name = path.toLowerCase();
  const language = monaco.languages.getLanguages().find(({ extensions }) => extensions?.some((e) => name.endsWith(e)));
  return monaco.editor.createModel(text, language?.id ?? "plaintext");
}

/** `options` over the defaults. A blank font family means the interface's own. */
export function withDefaults(options: EditorOptions = {}): EditorOptions {
  return {
    automaticLayout: true,
    fontSize: 13,
    lineHeight: 1.65,
    wordWrap: "on",
    wrappingIndent: "same",
    minimap: { enabled: false },
    padding: { top: 8, bottom: 8 },
    lineNumbersMinChars: 4,
    scrollBeyondLastLine: false,
    scrollbar: { verticalScrollbarSize: 10, horizontalScrollbarSize: 10, useShadows: false },
    overviewRulerBorder: false,
    stickyScroll: { enabled: false },
    fixedOverflowWidgets: true,
    // Chinese punctuation is ordinary text here, not a look-alike to be warned of.
    unicodeHighlight: { ambiguousCharacters: false, nonBasicASCII: false },
    // Prose is typed more than code: suggestions wait for Ctrl+Space or a provider's trigger character.
    quickSuggestions: false,
    occurrencesHighlight: "off",
    ...options,
    fontFamily: options.fontFamily?.trim() || token("--font-mono"),
  };
}

/** Makes every editor follow the page's theme. */
export function useEditorTheme() {
  const dark = useIsDark();
  useLayoutEffect(() => {
    monaco.editor.defineTheme("orvanta", editorTheme(dark));
    monaco.editor.setTheme("orvanta");
  }, [dark]);
}
