// The pane beside the table: one paper's details, or what can be done with several.

import { BookOpen, ChevronRight, Ellipsis, MousePointerClick, Pencil } from "lucide-react";
import type { LibraryPaper } from "@/native/library";
import type { ResearchProject } from "@/native/projects";
import { Button, cx, EmptyState, IconButton, Menu, NavItem, Toolbar, type MenuEntry } from "@/ui";
import { useCollections } from "../actions/collections";
import { paperMenu } from "../actions/menus";
import { openReader, showDialog } from "../view";
import { PaperDetails } from "./PaperDetails";

interface SelectionPanelProps {
  papers: LibraryPaper[];
  project: ResearchProject;
}

export function SelectionPanel({ papers, project }: SelectionPanelProps) {
  const [paper] = papers;
  return (
    <aside aria-label="文献详情" className="flex min-h-0 flex-1 flex-col">
      {!paper ? (
        <EmptyState
          icon={MousePointerClick}
          title="选择文献以查看详情"
          description="双击打开阅读器。按住 Ctrl 或 Shift 可多选，再批量整理、生成对比矩阵或跨文献提问。"
        />
      ) : papers.length > 1 ? (
        <BatchActions papers={papers} project={project} />
      ) : (
        <>
          <Toolbar className="pl-3">
            <Button variant="soft" icon={BookOpen} className="mr-auto" onClick={() => openReader(paper.id)}>
              打开阅读器
            </Button>
            <IconButton icon={Pencil} label="编辑题录" onClick={() => showDialog({ kind: "metadata", paper })} />
            <Menu align="end" items={() => paperMenu(papers, project)}>
              <IconButton icon={Ellipsis} label="更多操作" />
            </Menu>
          </Toolbar>
          <PaperDetails key={paper.id} paper={paper} project={project} />
        </>
      )}
    </aside>
  );
}

function BatchActions({ papers, project }: SelectionPanelProps) {
  // The menu ticks the collections that hold the papers, so it is made again when they change.
  useCollections();
  return (
    <>
      <Toolbar className="px-4 font-medium">已选 {papers.length} 篇文献</Toolbar>
      <div className="min-h-0 flex-1 overflow-y-auto p-2">
        {paperMenu(papers, project).map((entry, index) => (
          <BatchAction key={index} entry={entry} />
        ))}
      </div>
    </>
  );
}

function BatchAction({ entry }: { entry: MenuEntry }) {
  if (entry === "separator") return <hr className="mx-2 my-1.5" />;
  if (!entry || "heading" in entry) return null;
  const row = (
    <NavItem
      icon={entry.icon}
      trailing={entry.items && <ChevronRight className="size-3.5" />}
      className={cx(entry.danger && "text-danger! *:text-danger")}
      onClick={() => entry.onSelect?.()}
    >
      {entry.label}
    </NavItem>
  );
  return entry.items ? (
    <Menu items={entry.items} align="end">
      {row}
    </Menu>
  ) : (
    row
  );
}
