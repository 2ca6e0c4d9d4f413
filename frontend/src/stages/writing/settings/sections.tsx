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
  languageDefined: "按语言",
  always: "总是",
  beforeWhitespace: "在空白前",
  never: "从不",
};
const WORD_WRAP = {
  on: "在窗口边缘",
  wordWrapColumn: "在换行列",
  bounded: "取二者中较早者",
  off: "关闭",
};
const LINE_NUMBERS = { on: "开启", relative: "相对行号", interval: "每十行", off: "关闭" };
const WHITESPACE = {
  selection: "仅选中部分",
  boundary: "词间除外",
  trailing: "仅行尾",
  all: "全部",
  none: "不显示",
};
const BLINKING = { smooth: "平滑", blink: "闪烁", phase: "渐变", expand: "伸缩", solid: "常亮" };
const CURSORS = {
  line: "竖线",
  "line-thin": "细竖线",
  block: "方块",
  "block-outline": "空心方块",
  underline: "下划线",
  "underline-thin": "细下划线",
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
      <SwitchRow label="Vim 模式" hint="模态编辑；:w 保存" {...field("vimMode")} />
      <NumberRow label="缩进宽度" {...field("tabSize")} />
      <SwitchRow label="用空格缩进" {...field("insertSpaces")} />
      <ChoiceRow label="自动补全括号" choices={AUTO_CLOSING} {...field("autoClosingBrackets")} />
      <ChoiceRow label="自动补全引号" choices={AUTO_CLOSING} {...field("autoClosingQuotes")} />
      <SwitchRow label="保存时格式化" hint="Ctrl+S 按嵌套层次缩进 LaTeX 与 BibTeX" {...field("formatOnSave")} />
      <SwitchRow label="粘贴时格式化" {...field("formatOnPaste")} />
    </>
  );
}

export function AppearanceSection() {
  const field = useFields();
  return (
    <>
      <TextRow label="字体" placeholder="默认等宽字体" {...field("fontFamily")} />
      <NumberRow label="字号" hint="8 至 32" {...field("fontSize")} />
      <NumberRow label="行高" hint="1 至 3" step={0.1} {...field("lineHeight")} />
      <ChoiceRow label="自动换行" choices={WORD_WRAP} {...field("wordWrap")} />
      <NumberRow label="换行列" {...field("wordWrapColumn")} />
      <ChoiceRow label="行号" choices={LINE_NUMBERS} {...field("lineNumbers")} />
      <ChoiceRow label="显示空白字符" choices={WHITESPACE} {...field("renderWhitespace")} />
      <ChoiceRow label="光标样式" choices={CURSORS} {...field("cursorStyle")} />
      <ChoiceRow label="光标闪烁" choices={BLINKING} {...field("cursorBlinking")} />
      <SwitchRow label="平滑滚动" {...field("smoothScrolling")} />
    </>
  );
}

export function MinimapSection() {
  const { value, onChange } = useFields()("minimap");
  const field = fieldsOf(value, onChange);
  return (
    <>
      <SwitchRow label="显示缩略图" {...field("enabled")} />
      <ChoiceRow label="位置" choices={{ right: "右侧", left: "左侧" }} {...field("side")} />
      <ChoiceRow label="滑块" choices={{ mouseover: "悬停时", always: "总是" }} {...field("showSlider")} />
      <ChoiceRow label="尺寸" choices={{ proportional: "按比例", fill: "填满", fit: "适应" }} {...field("size")} />
      <NumberRow label="缩放" hint="1 至 3" {...field("scale")} />
      <SwitchRow label="绘制字符" hint="而非色块" {...field("renderCharacters")} />
    </>
  );
}

export function GitSection() {
  const field = useFields();
  return (
    <>
      <SwitchRow label="自动拉取" hint="项目有远程仓库时" {...field("gitAutoFetchEnabled")} />
      <NumberRow label="拉取间隔" hint="15 至 3600 秒" {...field("gitAutoFetchIntervalSeconds")} />
    </>
  );
}

export function TerminalSection() {
  const field = useFields();
  return (
    <>
      <p className="pt-2 pb-1 text-xs text-faint">以下设置仅作保存：“在终端中打开”启动系统终端，它有自己的设置。</p>
      <ChoiceRow label="Shell" choices={{ auto: "自动", custom: "自定义" }} {...field("terminalShellMode")} />
      <TextRow label="Shell 路径" placeholder="/bin/bash" {...field("terminalShellPath")} />
      <TextRow label="字体" placeholder="默认等宽字体" {...field("terminalFontFamily")} />
      <NumberRow label="字号" hint="8 至 32" {...field("terminalFontSize")} />
      <NumberRow label="行高" hint="1 至 3" step={0.1} {...field("terminalLineHeight")} />
    </>
  );
}
