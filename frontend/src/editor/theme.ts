// The editor's light and dark themes, drawn from the interface's design tokens.

import type { editor } from "monaco-editor/editor";

/** The present value of a design token. */
export const token = (name: string) => getComputedStyle(document.documentElement).getPropertyValue(name).trim();

/** The build shortens "#ffffff" to "#fff", which Monaco's themes refuse. */
function colour(name: string): string {
  const value = token(`--color-${name}`);
  return value.length <= 5 ? value.replace(/[\da-f]/gi, "$&$&") : value;
}

const SYNTAX: [scope: string, light: string, dark: string, fontStyle?: string][] = [
  ["comment", "7b8190", "7c8394", "italic"],
  ["keyword", "2b4fb3", "8fb0ff"],
  ["keyword.structure", "8136a8", "cfa0f0"],
  ["type", "0f7583", "62c6d2"],
  ["string", "1c7548", "86cf9f"],
  ["string.maths.command", "0f7583", "62c6d2"],
  ["constant", "a2560c", "e8b070"],
  ["number", "a2560c", "e8b070"],
  ["attribute.name", "2b4fb3", "8fb0ff"],
  ["delimiter", "717684", "9096a5"],
  ["operator", "b03a5b", "f097ae"],
  ["heading", "1b1e27", "f2f4f8", "bold"],
];

/** Monaco's colour names, by the design token that each takes. */
const SURFACES: Record<string, string[]> = {
  surface: ["editor.background", "editorGutter.background", "input.background"],
  canvas: ["diffEditor.unchangedRegionBackground"],
  raised: [
    "editorWidget.background",
    "editorHoverWidget.background",
    "editorSuggestWidget.background",
    "menu.background",
  ],
  ink: ["editor.foreground", "editorLineNumber.activeForeground", "menu.foreground", "menu.selectionForeground"],
  faint: ["editorLineNumber.foreground"],
  hover: ["editor.lineHighlightBackground"],
  pressed: ["menu.selectionBackground", "scrollbarSlider.background", "editorBracketMatch.background"],
  line: ["editorWidget.border", "editorIndentGuide.background1", "menu.separatorBackground", "diffEditor.border"],
  accent: ["editorCursor.foreground", "focusBorder"],
  danger: ["editorError.foreground"],
  warning: ["editorWarning.foreground"],
  marker: ["editor.findMatchHighlightBackground"],
  "success-soft": ["diffEditor.insertedLineBackground", "diffEditor.insertedTextBackground"],
  "danger-soft": ["diffEditor.removedLineBackground", "diffEditor.removedTextBackground"],
};

export function editorTheme(dark: boolean): editor.IStandaloneThemeData {
  const surfaces = Object.entries(SURFACES).flatMap(([name, keys]) => keys.map((key) => [key, colour(name)]));
  return {
    base: dark ? "vs-dark" : "vs",
    inherit: true,
    rules: SYNTAX.map(([scope, onLight, onDark, fontStyle]) => ({
      token: scope,
      foreground: dark ? onDark : onLight,
      fontStyle,
    })),
    colors: { ...Object.fromEntries(surfaces), "editor.selectionBackground": "#5b83e84d" },
  };
}
