// The bar above the workspace: the project, the side panels, the layout and compiling.

import {
  Brush,
  ChevronDown,
  Code,
  Columns2,
  Download,
  Files,
  FileType,
  FolderOpen,
  GitBranch,
  House,
  LayoutTemplate,
  Play,
  Settings,
  Sparkles,
  Square,
} from "lucide-react";
import { useStore } from "zustand";
import { fileKind } from "@/files/tree";
import type { LatexView } from "@/storage/writer";
import {
  Button,
  IconButton,
  Menu,
  SegmentedControl,
  Select,
  ToolbarDivider,
  Tooltip,
  type MenuEntry,
  type TabOption,
} from "@/ui";
import { cleanAuxiliaryFiles, compile, exportPdf } from "../session/commands";
import { ENGINE_NAMES, ENGINES, useToolchain, type EngineChoice } from "../session/engine";
import { askAndOpenProject, closeProject, openProject } from "../session/projects";
import { latexSettings, recentProjects, setAutoCompile, sidebarOpen } from "../session/settings";
import { useWorkspace, type SidebarPanel, type Workspace } from "../session/workspace";

const PANELS: TabOption<SidebarPanel>[] = [
  { value: "files", label: "文件", icon: Files },
  { value: "git", label: "Git", icon: GitBranch },
  { value: "assistant", label: "AI 助手", icon: Sparkles },
];

const LAYOUTS: TabOption<LatexView["layout"]>[] = [
  { value: "source", label: "仅源码", icon: Code },
  { value: "split", label: "源码与预览", icon: Columns2 },
  { value: "preview", label: "仅预览", icon: FileType },
];

function projectMenu({ folder }: Workspace): MenuEntry[] {
  const others = recentProjects.get().filter(({ path }) => path !== folder.path);
  return [
    { label: "回到起始页", icon: House, onSelect: closeProject },
    { label: "打开文件夹…", icon: FolderOpen, onSelect: askAndOpenProject },
    others.length > 0 && "separator",
    others.length > 0 && { heading: "最近的工程" },
    ...others.map(({ path, name }) => ({ label: name, onSelect: () => openProject({ path }) })),
  ];
}

function compileMenu(workspace: Workspace): MenuEntry[] {
  const { engine, pdf, manuscript, running } = workspace.build.store.getState();
  const { detected } = useToolchain.getState();
  const { autoCompile } = latexSettings.get();
  const choice = (value: EngineChoice, label: string, missing = false) => ({
    label,
    hint: missing ? "未安装" : undefined,
    disabled: missing,
    checked: engine === value,
    onSelect: () => workspace.build.store.setState({ engine: value }),
  });
  return [
    { label: "自动编译", checked: autoCompile, onSelect: () => setAutoCompile(!autoCompile) },
    "separator",
    { heading: "编译器" },
    choice("auto", "自动选择"),
    ...ENGINES.map((name) => choice(name, ENGINE_NAMES[name], detected?.[name].available === false)),
    "separator",
    {
      label: "清理辅助文件",
      icon: Brush,
      disabled: !manuscript || running,
      onSelect: () => cleanAuxiliaryFiles(workspace),
    },
    { label: "导出 PDF…", icon: Download, disabled: !pdf, onSelect: () => exportPdf(workspace) },
  ];
}

export function TopBar() {
  const workspace = useWorkspace();
  const layout = useStore(workspace.view, (view) => view.layout);
  return (
    <header className="flex h-11 shrink-0 items-center gap-1 border-b bg-canvas px-2">
      <Menu items={() => projectMenu(workspace)}>
        <Button
          variant="ghost"
          aria-label="工程菜单"
          title={workspace.folder.path}
          className="max-w-64 min-w-0 shrink!"
        >
          <span className="truncate font-medium text-ink">{workspace.name}</span>
          <ChevronDown className="size-3.5 text-faint" />
        </Button>
      </Menu>
      <ToolbarDivider />
      <PanelButtons />
      <span className="flex-1" />
      <ManuscriptChoice />
      <CompileButton />
      <ToolbarDivider />
      <SegmentedControl
        iconOnly
        label="布局"
        options={LAYOUTS}
        value={layout}
        onChange={(next) => workspace.view.setState({ layout: next })}
      />
      <IconButton icon={LayoutTemplate} label="模板库与套版" onClick={() => workspace.showDialog("templates")} />
      <IconButton icon={Settings} label="LaTeX 与编辑器设置" onClick={() => workspace.showDialog("settings")} />
    </header>
  );
}

/** The button of the panel on show hides the side bar. */
function PanelButtons() {
  const { view } = useWorkspace();
  const panel = useStore(view, (state) => state.panel);
  const open = sidebarOpen.useValue();
  return PANELS.map(({ value, label, icon }) => {
    const shown = open && panel === value;
    function toggle() {
      view.setState({ panel: value });
      sidebarOpen.set(!shown);
    }
    return (
      <Button key={value} variant="ghost" icon={icon} active={shown} onClick={toggle}>
        {label}
      </Button>
    );
  });
}

function ManuscriptChoice() {
  const { build, explorer } = useWorkspace();
  const manuscript = useStore(build.store, (state) => state.manuscript);
  const sources = useStore(explorer.store, (listing) => listing.files).filter((path) => fileKind(path) === "tex");
  return (
    <Select
      variant="ghost"
      label="主文件"
      placeholder="选择主文件"
      className="max-w-56 text-muted"
      disabled={sources.length === 0}
      value={sources.find((path) => path === manuscript)}
      onChange={(path) => build.setManuscript(path)}
      options={sources.map((path) => ({ value: path, label: path }))}
    />
  );
}

function CompileButton() {
  const workspace = useWorkspace();
  const running = useStore(workspace.build.store, (build) => build.running);
  const variant = running ? "secondary" : "primary";
  return (
    <div className="flex shrink-0">
      <Tooltip content={running ? "中止当前编译" : "Ctrl+Enter"}>
        <Button
          variant={variant}
          icon={running ? Square : Play}
          className="w-18 rounded-r-none"
          onClick={() => (running ? workspace.build.stop() : compile(workspace))}
        >
          {running ? "中止" : "编译"}
        </Button>
      </Tooltip>
      <Menu align="end" items={() => compileMenu(workspace)}>
        <Button
          variant={variant}
          icon={ChevronDown}
          aria-label="编译选项"
          className="w-6 rounded-l-none border-l border-l-white/25 px-0!"
        />
      </Menu>
    </div>
  );
}
