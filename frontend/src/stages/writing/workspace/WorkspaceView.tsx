// An open project on screen: the side bar, source and preview side by side, and the compile's findings below.

import { useEffect, useState } from "react";
import { useStore } from "zustand";
import { isComposing, SidePane, SplitPane } from "@/ui";
import { AssistantPanel } from "../assistant/AssistantPanel";
import { SourcePane } from "../editor/SourcePane";
import { GitPanel } from "../git/GitPanel";
import { PreviewPane } from "../preview/PreviewPane";
import { ProblemsPanel } from "../preview/ProblemsPanel";
import { compile, saveActiveFile } from "../session/commands";
import { aiSidebarWidth, fileSidebarWidth, sidebarOpen, splitRatio } from "../session/settings";
import { useWorkspace, type Workspace } from "../session/workspace";
import { DistributionDialog } from "../settings/DistributionDialog";
import { SettingsDialog } from "../settings/SettingsDialog";
import { ToolchainBanners } from "../settings/ToolchainBanners";
import { TemplateDialog } from "../templates/TemplateDialog";
import { FilesPanel } from "./FilesPanel";
import { StatusBar } from "./StatusBar";
import { TopBar } from "./TopBar";

const WIDE = { width: aiSidebarWidth, min: 260, max: 480 };
const PANELS = {
  files: { Panel: FilesPanel, width: fileSidebarWidth, min: 160, max: 360 },
  git: { Panel: GitPanel, ...WIDE },
  assistant: { Panel: AssistantPanel, ...WIDE },
};
const DIALOGS = { settings: SettingsDialog, distributions: DistributionDialog, templates: TemplateDialog };
const LONE_PANE = { source: "first", preview: "second", split: undefined } as const;
const CTRL_KEYS: Record<string, (workspace: Workspace) => unknown> = { s: saveActiveFile, Enter: compile };

/** The editor has these keys too; this is for when the focus is elsewhere. */
function useKeys(workspace: Workspace, enabled: boolean) {
  useEffect(() => {
    if (!enabled) return;
    function onKeyDown(event: KeyboardEvent) {
      const command = event.ctrlKey && !event.defaultPrevented && !isComposing(event) && CTRL_KEYS[event.key];
      if (!command || document.querySelector('[aria-modal="true"]')) return;
      event.preventDefault();
      command(workspace);
    }
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, [workspace, enabled]);
}

export function WorkspaceView({ active }: { active: boolean }) {
  const workspace = useWorkspace();
  const OpenDialog = useStore(workspace.view, ({ dialog }) => dialog && DIALOGS[dialog]);
  useKeys(workspace, active);
  return (
    <>
      <TopBar />
      <ToolchainBanners />
      <div className="flex min-h-0 flex-1">
        {sidebarOpen.useValue() && <Sidebar />}
        <div className="flex min-w-0 flex-1 flex-col">
          <SourceAndPreview />
          <Problems />
        </div>
      </div>
      <StatusBar />
      {OpenDialog && <OpenDialog onClose={() => workspace.showDialog(null)} />}
    </>
  );
}

function Sidebar() {
  const { Panel, width, min, max } = useStore(useWorkspace().view, ({ panel }) => PANELS[panel]);
  return (
    <SidePane
      side="left"
      label="侧栏宽度"
      size={width.useValue()}
      onResize={width.set}
      {...{ min, max }}
      className="bg-canvas"
    >
      <Panel />
    </SidePane>
  );
}

function SourceAndPreview() {
  const only = useStore(useWorkspace().view, ({ layout }) => LONE_PANE[layout]);
  return (
    <SplitPane
      label="源码与预览的比例"
      min={0.32}
      max={0.78}
      ratio={splitRatio.useValue()}
      onResize={splitRatio.set}
      only={only}
      first={<SourcePane />}
      second={<PreviewPane />}
    />
  );
}

function Problems() {
  const open = useStore(useWorkspace().view, (view) => view.problemsOpen);
  const [height, setHeight] = useState(168);
  if (!open) return null;
  return (
    <SidePane side="bottom" label="问题面板高度" min={96} max={440} size={height} onResize={setHeight}>
      <ProblemsPanel />
    </SidePane>
  );
}
