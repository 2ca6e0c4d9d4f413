// The command palette: stages, the project's papers, projects and settings, found by typing.

import { Command } from "cmdk";
import { Search } from "lucide-react";
import { useState } from "react";
import { Dialog, Kbd, useIsDark } from "@/ui";
import { closeDialog } from "../state/navigation";
import { usePapers, usePapersById } from "../state/papers";
import { useActiveProject, useProjects } from "../state/projects";
import { paperItems, projectItems, settingItems, stageItems, type PaletteItem } from "./items";
import { searchPalette } from "./search";

const TITLE = "全局学术命令面板";

const KEY_HINTS = [
  ["↑ ↓", "选择"],
  ["Enter", "执行"],
  ["Esc", "关闭"],
];

function useItems(): PaletteItem[] {
  const { projects, activeId } = useProjects();
  const projectPapers = usePapersById(useActiveProject()?.assignedPaperIds ?? []);
  const paperCount = usePapers(({ papers }) => papers.length);
  const dark = useIsDark();
  return [
    ...stageItems(paperCount),
    ...paperItems(activeId, projectPapers, paperCount),
    ...projectItems(projects, activeId),
    ...settingItems(dark),
  ];
}

export default function Palette() {
  const [query, setQuery] = useState("");
  const groups = searchPalette(useItems(), query);
  return (
    <Dialog bare title={TITLE} onClose={closeDialog}>
      <Command label={TITLE} loop shouldFilter={false} vimBindings={false} className="flex min-h-0 flex-col">
        <div className="flex h-12 shrink-0 items-center gap-2.5 border-b px-4">
          <Search className="text-faint" />
          <Command.Input
            value={query}
            onValueChange={setQuery}
            placeholder="跳转工作舱、切换课题、检索当前课题文献或系统设置…"
            className="h-full min-w-0 flex-1 text-base outline-none"
          />
        </div>
        <Command.List label={TITLE} className="max-h-110 min-h-0 scroll-py-1.5 overflow-y-auto p-1.5 outline-none">
          {groups.length === 0 && (
            <p className="px-4 py-10 text-center wrap-anywhere text-muted">
              没有找到与 “{query.trim()}” 匹配的工作舱、课题或文献
            </p>
          )}
          {groups.map(({ name, items }) => (
            <Command.Group
              key={name}
              value={name}
              heading={<div className="px-2.5 pt-2 pb-1 text-xs font-medium text-faint">{name}</div>}
            >
              {items.map((item) => (
                <Row key={item.id} item={item} />
              ))}
            </Command.Group>
          ))}
        </Command.List>
        <footer className="flex shrink-0 gap-4 border-t bg-canvas px-4 py-2 text-xs text-faint">
          {KEY_HINTS.map(([keys, meaning]) => (
            <span key={keys}>
              <Kbd>{keys}</Kbd> {meaning}
            </span>
          ))}
        </footer>
      </Command>
    </Dialog>
  );
}

function Row({ item: { id, icon: Icon, label, subtitle, shortcut, run } }: { item: PaletteItem }) {
  return (
    <Command.Item
      value={id}
      onSelect={() => {
        closeDialog();
        run();
      }}
      className="group flex cursor-default items-center gap-3 rounded-md px-2.5 py-1 select-none aria-selected:bg-accent-soft"
    >
      <Icon className="text-muted group-aria-selected:text-accent" />
      <div className="min-w-0 flex-1">
        <div className="truncate">{label}</div>
        <div className="truncate text-xs text-faint">{subtitle}</div>
      </div>
      {shortcut && <Kbd>{shortcut}</Kbd>}
    </Command.Item>
  );
}
