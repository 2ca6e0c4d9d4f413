// The pages of the settings dialog. Every change applies at once.

import { useStore } from "zustand";
import { readEditorSettings, type EditorSettings } from "@/storage/writer";
import { Button } from "@/ui";
import { ENGINE_NAMES, ENGINES, useToolchain, type EngineChoice } from "../session/engine";
import {
  compilesFromRoot,
  editorSettings,
  latexSettings,
  setAutoCompile,
  setCompilesFromRoot,
} from "../session/settings";
import { useWorkspace } from "../session/workspace";
import { ChoiceRow, NumberRow, Row, SwitchRow, TextRow } from "./rows";

const AUTO_CLOSING = {
  languageDefined: "By language",
  always: "Always",
  beforeWhitespace: "Before whitespace",
  never: "Never",
};
const WORD_WRAP = {
  on: "At the window's edge",
  wordWrapColumn: "At the wrap column",
  bounded: "At whichever is first",
  off: "Off",
};
const LINE_NUMBERS = { on: "On", relative: "Relative", interval: "Every tenth line", off: "Off" };
const WHITESPACE = {
  selection: "In the selection",
  boundary: "Except between words",
  trailing: "Trailing",
  all: "All",
  none: "None",
};
const BLINKING = { smooth: "Smooth", blink: "Blink", phase: "Phase", expand: "Expand", solid: "Solid" };
const CURSORS = {
  line: "Line",
  "line-thin": "Thin line",
  block: "Block",
  "block-outline": "Block outline",
  underline: "Underline",
  "underline-thin": "Thin underline",
};

/** Gives the function that ties a row to one field of `record`. */
function fieldsOf<Fields>(record: Fields, onChange: (record: Fields) => void) {
  return <Key extends keyof Fields>(key: Key) => ({
    value: record[key],
    onChange: (value: Fields[Key]) => onChange({ ...record, [key]: value }),
  });
}

const useFields = () =>
  fieldsOf(editorSettings.useValue(), (next: EditorSettings) => editorSettings.set(readEditorSettings(next)));

export function CompileSection() {
  const workspace = useWorkspace();
  const { build, folder } = workspace;
  const engine = useStore(build.store, (state) => state.engine);
  const settings = latexSettings.useValue();
  const { detected } = useToolchain();
  const found = ENGINES.filter((name) => detected?.[name].available).map((name) => ENGINE_NAMES[name]);
  return (
    <>
      <ChoiceRow<EngineChoice>
        label="编译器"
        hint="自动：中文或 fontspec 稿件用 XeLaTeX，其余用 pdfLaTeX"
        choices={{ auto: "自动", ...ENGINE_NAMES }}
        value={engine}
        onChange={(choice) => build.store.setState({ engine: choice })}
      />
      <SwitchRow label="自动编译" hint="每次保存后编译" value={settings.autoCompile} onChange={setAutoCompile} />
      <SwitchRow
        label="从工程根目录编译"
        hint="主文件在子文件夹中、而路径相对于根目录书写时开启"
        value={compilesFromRoot(folder.path, settings)}
        onChange={(fromRoot) => setCompilesFromRoot(folder.path, fromRoot)}
      />
      <Row label="TeX 发行版" hint={found.length > 0 ? `已检测到 ${found.join("、")}` : "未检测到编译器"}>
        <Button onClick={() => workspace.showDialog("distributions")}>安装发行版…</Button>
      </Row>
    </>
  );
}

export function EditingSection() {
  const field = useFields();
  return (
    <>
      <SwitchRow label="Vim mode" hint="Modal editing; :w saves" {...field("vimMode")} />
      <NumberRow label="Tab size" {...field("tabSize")} />
      <SwitchRow label="Indent with spaces" {...field("insertSpaces")} />
      <ChoiceRow label="Close brackets" choices={AUTO_CLOSING} {...field("autoClosingBrackets")} />
      <ChoiceRow label="Close quotes" choices={AUTO_CLOSING} {...field("autoClosingQuotes")} />
      <SwitchRow label="Format on save" hint="Ctrl+S indents LaTeX and BibTeX by nesting" {...field("formatOnSave")} />
      <SwitchRow label="Format on paste" {...field("formatOnPaste")} />
    </>
  );
}

export function AppearanceSection() {
  const field = useFields();
  return (
    <>
      <TextRow label="Font family" placeholder="Default monospace" {...field("fontFamily")} />
      <NumberRow label="Font size" hint="8 to 32" {...field("fontSize")} />
      <NumberRow label="Line height" hint="1 to 3" step={0.1} {...field("lineHeight")} />
      <ChoiceRow label="Word wrap" choices={WORD_WRAP} {...field("wordWrap")} />
      <NumberRow label="Wrap column" {...field("wordWrapColumn")} />
      <ChoiceRow label="Line numbers" choices={LINE_NUMBERS} {...field("lineNumbers")} />
      <ChoiceRow label="Show whitespace" choices={WHITESPACE} {...field("renderWhitespace")} />
      <ChoiceRow label="Cursor style" choices={CURSORS} {...field("cursorStyle")} />
      <ChoiceRow label="Cursor blinking" choices={BLINKING} {...field("cursorBlinking")} />
      <SwitchRow label="Smooth scrolling" {...field("smoothScrolling")} />
    </>
  );
}

export function MinimapSection() {
  const { value, onChange } = useFields()("minimap");
  const field = fieldsOf(value, onChange);
  return (
    <>
      <SwitchRow label="Show minimap" {...field("enabled")} />
      <ChoiceRow label="Side" choices={{ right: "Right", left: "Left" }} {...field("side")} />
      <ChoiceRow label="Slider" choices={{ mouseover: "On hover", always: "Always" }} {...field("showSlider")} />
      <ChoiceRow label="Size" choices={{ proportional: "Proportional", fill: "Fill", fit: "Fit" }} {...field("size")} />
      <NumberRow label="Scale" hint="1 to 3" {...field("scale")} />
      <SwitchRow label="Draw characters" hint="Instead of blocks of colour" {...field("renderCharacters")} />
    </>
  );
}

export function GitSection() {
  const field = useFields();
  return (
    <>
      <SwitchRow label="Fetch automatically" hint="While the project has a remote" {...field("gitAutoFetchEnabled")} />
      <NumberRow label="Fetch interval" hint="15 to 3600 seconds" {...field("gitAutoFetchIntervalSeconds")} />
    </>
  );
}

export function TerminalSection() {
  const field = useFields();
  return (
    <>
      <p className="pt-2 pb-1 text-xs text-faint">
        These are only stored: “在终端中打开” starts the system’s terminal, which has its own settings.
      </p>
      <ChoiceRow label="Shell" choices={{ auto: "Automatic", custom: "Custom" }} {...field("terminalShellMode")} />
      <TextRow label="Shell path" placeholder="/bin/bash" {...field("terminalShellPath")} />
      <TextRow label="Font family" placeholder="Default monospace" {...field("terminalFontFamily")} />
      <NumberRow label="Font size" hint="8 to 32" {...field("terminalFontSize")} />
      <NumberRow label="Line height" hint="1 to 3" step={0.1} {...field("terminalLineHeight")} />
    </>
  );
}
