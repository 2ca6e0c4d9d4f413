// What the LaTeX writing stage remembers: its settings, its layout, recent projects and the last view of each.

import { isFiniteNumber, isRecord } from "@/lib/values";
import { fields, flag, listOf, mapOf, numberIn, oneOf, storedJson, storedText, text } from "./stored";

const autoClosing = oneOf("languageDefined", "always", "beforeWhitespace", "never");

const minimap = fields({
  enabled: flag(false),
  side: oneOf("right", "left"),
  showSlider: oneOf("mouseover", "always"),
  renderCharacters: flag(false),
  size: oneOf("proportional", "fill", "fit"),
  scale: numberIn(1, 1, 3),
});

/** Gives valid settings for any input; for none, the defaults. */
export const readEditorSettings = fields({
  vimMode: flag(false),
  fontFamily: text,
  fontSize: numberIn(14, 8, 32),
  lineHeight: numberIn(1.65, 1, 3, 1),
  wordWrap: oneOf("on", "off", "wordWrapColumn", "bounded"),
  wordWrapColumn: numberIn(96, 1, 1000),
  tabSize: numberIn(2, 1, 16),
  insertSpaces: flag(true),
  autoClosingBrackets: autoClosing,
  autoClosingQuotes: autoClosing,
  minimap: (raw: unknown) => minimap(typeof raw === "boolean" ? { enabled: raw } : raw),
  lineNumbers: oneOf("on", "off", "relative", "interval"),
  renderWhitespace: oneOf("selection", "none", "boundary", "trailing", "all"),
  smoothScrolling: flag(true),
  cursorBlinking: oneOf("smooth", "blink", "phase", "expand", "solid"),
  cursorStyle: oneOf("line", "block", "underline", "line-thin", "block-outline", "underline-thin"),
  formatOnSave: flag(false),
  formatOnPaste: flag(false),
  gitAutoFetchEnabled: flag(true),
  gitAutoFetchIntervalSeconds: numberIn(120, 15, 3600),
  terminalShellMode: oneOf("auto", "custom"),
  terminalShellPath: text,
  terminalFontFamily: text,
  terminalFontSize: numberIn(13, 8, 32),
  terminalLineHeight: numberIn(1.4, 1, 3, 1),
});
export type EditorSettings = ReturnType<typeof readEditorSettings>;
export const storedEditorSettings = storedJson("orvanta-editor-settings-v2", readEditorSettings);

export const storedLatexSettings = storedJson(
  "latex-settings",
  fields({
    mainFile: (raw: unknown) => text(raw) || null,
    autoCompile: flag(false),
    compileFromProjectRoot: flag(false),
    /** By project folder. */
    mainFilesByProject: mapOf((file) => typeof file === "string"),
    /** By project folder, whether the engine runs in the project's root. */
    projectsUsingRoot: mapOf((usesRoot) => typeof usesRoot === "boolean"),
  }),
);

export interface RecentProject {
  path: string;
  name: string;
  /** ISO date and time. */
  lastOpened: string;
}

function isRecentProject(item: unknown): item is RecentProject {
  if (!isRecord(item) || typeof item.path !== "string" || typeof item.name !== "string") return false;
  return !Number.isNaN(Date.parse(text(item.lastOpened)));
}

export const storedRecentProjects = storedJson("recent-projects", (raw) =>
  listOf(isRecentProject)(raw).sort((a, b) => Date.parse(b.lastOpened) - Date.parse(a.lastOpened)),
);

export const storedFileSidebarWidth = storedJson("latexFileSidebarWidth", numberIn(200, 160, 360));
export const storedAiSidebarWidth = storedJson("latexAiSidebarWidth", numberIn(340, 260, 480));
export const storedEditorSplitRatio = storedJson("latexEditorSplitRatio", numberIn(0.56, 0.32, 0.78, 2));
export const storedSidebarOpen = storedText(
  "latexSidebarOpen",
  (stored) => stored !== "0",
  (open) => (open ? "1" : "0"),
);

const readLatexView = fields({
  manuscript: text,
  file: text,
  layout: oneOf("split", "source", "preview"),
  line: (raw: unknown) => (isFiniteNumber(raw) ? Math.max(1, Math.floor(raw)) : 1),
});
export type LatexView = ReturnType<typeof readLatexView>;

/** Null for a project that has not been opened before. */
export const storedLatexView = (projectFolder: string) =>
  storedJson(`nerith-writer:latex-view:${projectFolder}`, (raw) => (isRecord(raw) ? readLatexView(raw) : null));
