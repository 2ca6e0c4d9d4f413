// The row of open files above the editor, with their unsaved marks.

import { ArrowRightToLine, FileDiff, TriangleAlert, X, type LucideIcon } from "lucide-react";
import { useEffect, useRef } from "react";
import { useStore } from "zustand";
import { FILE_ICONS, fileKind } from "@/files/tree";
import { baseName, parentPath } from "@/lib/paths";
import { cx, IconButton, StatusDot } from "@/ui";
import { isDirty } from "../session/buffers";
import { closeTab, jumpToPdf } from "../session/commands";
import { useWorkspace } from "../session/workspace";

interface TabProps {
  icon: LucideIcon;
  label: string;
  path: string;
  /** Tells the tab from another of the same name. */
  folder?: string;
  selected: boolean;
  dirty?: boolean;
  onSelect: () => void;
  onClose: () => void;
}

function Tab({ icon: Icon, label, path, folder, selected, dirty, onSelect, onClose }: TabProps) {
  const element = useRef<HTMLDivElement>(null);
  useEffect(
    () => void (selected && element.current?.scrollIntoView({ block: "nearest", inline: "nearest" })),
    [selected],
  );
  return (
    <div
      ref={element}
      role="presentation"
      onAuxClick={({ button }) => button === 1 && onClose()}
      className={cx(
        "group flex shrink-0 items-center border-r pr-1.5",
        selected ? "bg-surface text-ink" : "border-b text-muted hover:bg-hover",
      )}
    >
      <button
        type="button"
        role="tab"
        aria-selected={selected}
        title={path}
        onClick={onSelect}
        className="flex h-full max-w-64 items-center gap-1.5 pr-1 pl-3"
      >
        <Icon className={cx("size-3.5", Icon === TriangleAlert ? "text-warning" : selected && "text-accent")} />
        <span className="truncate">{label}</span>
        {folder && <span className="max-w-20 truncate text-2xs text-faint">{folder}</span>}
      </button>
      <button
        type="button"
        aria-label={`关闭 ${label}`}
        onClick={onClose}
        className="grid size-5 place-items-center rounded *:col-start-1 *:row-start-1 hover:bg-pressed"
      >
        {dirty && <StatusDot tone="accent" role="img" aria-label="未保存" className="size-2! group-hover:opacity-0" />}
        <X className={cx("size-3 group-hover:opacity-100", (dirty || !selected) && "opacity-0")} />
      </button>
    </div>
  );
}

export function TabStrip() {
  const workspace = useWorkspace();
  const { paths, active, buffers } = useStore(workspace.buffers.store);
  const comparison = useStore(workspace.view, (view) => view.comparison);
  const hasNamesake = (path: string) => paths.some((other) => other !== path && baseName(other) === baseName(path));

  return (
    <div className="flex h-9 shrink-0 bg-canvas">
      <div
        role="tablist"
        aria-label="打开的文件"
        onWheel={({ currentTarget, deltaY }) => (currentTarget.scrollLeft += deltaY)}
        className="flex overflow-x-auto [&::-webkit-scrollbar]:hidden"
      >
        {paths.map((path) => {
          const buffer = buffers.get(path);
          return (
            <Tab
              key={path}
              icon={buffer?.conflict || buffer?.saveError ? TriangleAlert : FILE_ICONS[fileKind(path)]}
              label={baseName(path)}
              path={path}
              folder={hasNamesake(path) ? parentPath(path) : undefined}
              selected={path === active && !comparison}
              dirty={isDirty(buffer)}
              onSelect={() => workspace.openFile(path)}
              onClose={() => closeTab(workspace, path)}
            />
          );
        })}
        {comparison && (
          <Tab
            icon={FileDiff}
            label={comparison.title}
            path={comparison.path}
            selected
            onSelect={() => workspace.showSource(comparison)}
            onClose={() => workspace.showSource(null)}
          />
        )}
      </div>
      <div className="flex flex-1 items-center justify-end border-b px-1.5">
        {active && fileKind(active) === "tex" && !comparison && (
          <IconButton
            icon={ArrowRightToLine}
            size="sm"
            label="在 PDF 中定位（Ctrl+Alt+J）"
            onClick={() => jumpToPdf(workspace)}
          />
        )}
      </div>
    </div>
  );
}
