// The bar above the stages: the active research project and everything that can be done with it.

import { FolderOpen, FolderSearch, PackageOpen, Plus, Search, Trash2 } from "lucide-react";
import { useRef } from "react";
import type { ResearchProject } from "@/native/projects";
import { Button, IconButton, Kbd, Select, ToolbarDivider, Tooltip } from "@/ui";
import { askAndBindFolder, confirmAndDelete, importPackage, MANAGED_FOLDER, showFolderOf } from "../projects/actions";
import { openDialog } from "../state/navigation";
import { activateProject, useProjects } from "../state/projects";

export function Header({ project }: { project: ResearchProject }) {
  const projects = useProjects((state) => state.projects);
  return (
    <header className="flex h-11 shrink-0 items-center gap-0.5 border-b bg-canvas pr-2 pl-4">
      <span className="shrink-0 text-faint">课题</span>
      <span aria-hidden className="pl-1.5 text-line-strong">
        /
      </span>
      <Select
        variant="ghost"
        label="切换研究项目"
        placeholder="选择研究课题"
        className="max-w-72 font-medium"
        value={project.projectId}
        onChange={activateProject}
        options={projects.map(({ projectId, name, workspaceDir }) => ({
          value: projectId,
          label: name,
          description: workspaceDir ?? MANAGED_FOLDER,
        }))}
      />
      <ToolbarDivider />
      <Button variant="ghost" icon={FolderOpen} onClick={askAndBindFolder}>
        打开文件夹
      </Button>
      <Button variant="ghost" icon={Plus} onClick={() => openDialog("newProject")}>
        新建
      </Button>
      <Tooltip content={project.workspaceDir ?? MANAGED_FOLDER}>
        <Button variant="ghost" icon={FolderSearch} onClick={() => showFolderOf(project)}>
          查看目录
        </Button>
      </Tooltip>
      <span className="min-w-2 flex-1" />
      <PaletteOpener />
      <ImportButton />
      {projects.length > 1 && (
        <IconButton icon={Trash2} label="删除当前研究项目" onClick={() => confirmAndDelete(project)} />
      )}
    </header>
  );
}

function PaletteOpener() {
  return (
    <button
      type="button"
      onClick={() => openDialog("palette")}
      className="mr-1.5 flex h-7 w-50 shrink-0 items-center gap-1.5 rounded-md border bg-surface pr-1 pl-2 text-xs text-faint transition-colors hover:border-line-strong xl:w-64"
    >
      <Search className="size-3.5" />
      <span className="flex-1 text-left">搜索课题与指令…</span>
      <Kbd>Ctrl+K</Kbd>
    </button>
  );
}

function ImportButton() {
  const input = useRef<HTMLInputElement>(null);
  return (
    <>
      <Button variant="ghost" icon={PackageOpen} onClick={() => input.current?.click()}>
        导入项目包
      </Button>
      <input
        ref={input}
        type="file"
        accept=".zip"
        hidden
        onChange={({ target }) => {
          const file = target.files?.[0];
          // Emptied afterwards, so that choosing the same file again is a change too.
          if (file) void importPackage(file).then(() => (target.value = ""));
        }}
      />
    </>
  );
}
