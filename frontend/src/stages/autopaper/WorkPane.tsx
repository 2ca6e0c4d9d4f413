// The work beside the conversation: one panel at a time, under the tabs and the compile button.

import { Ellipsis, Play } from "lucide-react";
import { useMemo } from "react";
import { useConversationState, useToolCalls } from "@/agent/hooks";
import { inventoryEntries } from "@/native/workspace";
import {
  Banner,
  Button,
  ErrorState,
  IconButton,
  LoadingState,
  Menu,
  StatusDot,
  Tabs,
  Toolbar,
  type TabOption,
} from "@/ui";
import { changedFiles } from "./model/changes";
import { compile } from "./model/commands";
import { useWorkshop, useWorkshopState, type PanelId } from "./model/workshop";
import { ChangesPanel } from "./panels/ChangesPanel";
import { FiguresPanel } from "./panels/FiguresPanel";
import { FilesPanel } from "./panels/FilesPanel";
import { GatesPanel } from "./panels/GatesPanel";
import { MaterialsPanel } from "./panels/MaterialsPanel";
import { PdfPanel } from "./panels/PdfPanel";
import { paperMenu, VersionsPanel } from "./panels/VersionsPanel";

export function WorkPane() {
  const workshop = useWorkshop();
  const { panel, inventory, versions, error, compiling } = useWorkshopState((state) => state);
  const dir = useConversationState((state) => state.workspaceDir);
  const trouble = useConversationState((state) => (state.workspaceDir ? null : state.trouble));
  const calls = useToolCalls();
  const changes = useMemo(
    () => changedFiles(calls, dir, inventory ? inventoryEntries(inventory) : []),
    [calls, dir, inventory],
  );
  const hasManuscript = Boolean(inventory?.main_tex_rel_path);
  const passed = inventory?.integrity.passed;
  const verdict = (
    <StatusDot tone={passed ? "success" : "danger"} title={passed ? "已通过" : "未通过"} className="mb-px" />
  );

  const tabs: TabOption<PanelId>[] = [
    { value: "materials", label: "材料" },
    { value: "files", label: "文件" },
    { value: "pdf", label: "PDF" },
    { value: "figures", label: "图表" },
    { value: "gates", label: "门禁", badge: hasManuscript ? verdict : null },
    { value: "versions", label: "版本", badge: versions.length || null },
    { value: "changes", label: "改动", badge: changes.length || null },
  ];
  const panels = {
    materials: <MaterialsPanel />,
    files: <FilesPanel />,
    pdf: <PdfPanel />,
    figures: <FiguresPanel />,
    gates: <GatesPanel />,
    versions: <VersionsPanel />,
    changes: <ChangesPanel files={changes} />,
  };
  const failure = error ?? trouble;
  const placeholder = failure ? (
    <ErrorState title="无法读取工作区" message={failure} onRetry={error ? () => workshop.refresh() : undefined} />
  ) : (
    <LoadingState label="正在读取工作区…" />
  );

  return (
    <section aria-label="论文工作区" className="flex min-h-0 flex-1 flex-col bg-canvas">
      <Toolbar className="bg-surface pl-1">
        <Tabs label="工作区面板" options={tabs} value={panel} onChange={(next) => workshop.show(next)} />
        <span className="flex-1" />
        <Button
          variant="primary"
          icon={Play}
          busy={compiling}
          disabled={!hasManuscript}
          onClick={() => compile(workshop)}
        >
          编译
        </Button>
        <Menu align="end" items={paperMenu(workshop)}>
          <IconButton icon={Ellipsis} label="稿件操作" disabled={!hasManuscript} />
        </Menu>
      </Toolbar>
      {inventory && error && (
        <Banner tone="danger" flush>
          无法刷新工作区：{error}
        </Banner>
      )}
      {inventory ? panels[panel] : placeholder}
    </section>
  );
}
