// What the stage shows while no project is open: recent projects, and the ways to begin one.

import { FileText, FolderOpen, Plus, X } from "lucide-react";
import { useState } from "react";
import { STARTERS, type LatexTemplate } from "@/latex/templates/catalogue";
import { WritingTemplateLibrary } from "@/latex/templates/WritingTemplateLibrary";
import type { RecentProject } from "@/storage/writer";
import { Button, IconButton, Menu } from "@/ui";
import { askAndOpenProject, forgetRecent, openProject, useOpenProject } from "../session/projects";
import { recentProjects } from "../session/settings";
import { NewPaperDialog } from "./NewPaperDialog";

const HEADING = "mb-2.5 font-medium";
const OPENED = new Intl.DateTimeFormat("zh-CN", { dateStyle: "medium", timeStyle: "short" });

export function StartPage() {
  const recent = recentProjects.useValue();
  const opening = useOpenProject((state) => state.opening);
  const [template, setTemplate] = useState<LatexTemplate | null>(null);
  return (
    <section aria-label="写作舱起始页" className="min-h-0 flex-1 overflow-y-auto">
      <div className="mx-auto flex max-w-5xl flex-col gap-9 px-10 pt-12 pb-10">
        <header className="flex items-end gap-2">
          <div className="flex-1">
            <h1 className="font-serif text-3xl">LaTeX 写作</h1>
            <p className="mt-1.5 text-muted">源码与 PDF 并排，双向定位；稿件始终保存在你自己的文件夹里。</p>
          </div>
          <Button size="lg" icon={FolderOpen} busy={opening} onClick={askAndOpenProject}>
            打开文件夹
          </Button>
          <Menu
            align="end"
            items={STARTERS.map((starter) => ({ label: starter.title, onSelect: () => setTemplate(starter) }))}
          >
            <Button size="lg" variant="primary" icon={Plus}>
              新建论文
            </Button>
          </Menu>
        </header>
        <section>
          <h2 className={HEADING}>最近的工程</h2>
          {recent.length === 0 ? (
            <p className="rounded-lg border border-dashed py-6 text-center text-xs text-faint">
              还没有工程。从下面的模板新建一篇，或打开已有的 LaTeX 文件夹。
            </p>
          ) : (
            <ul aria-label="最近的工程" className="divide-y overflow-hidden rounded-lg border">
              {recent.map((project) => (
                <RecentRow key={project.path} {...project} />
              ))}
            </ul>
          )}
        </section>
        <section>
          <h2 className={HEADING}>从模板开始</h2>
          <WritingTemplateLibrary onChoose={setTemplate} />
        </section>
      </div>
      {template && <NewPaperDialog template={template} onClose={() => setTemplate(null)} />}
    </section>
  );
}

function RecentRow({ path, name, lastOpened }: RecentProject) {
  return (
    <li className="group flex items-center pr-2 hover:bg-hover">
      <button
        type="button"
        onClick={() => openProject({ path })}
        className="flex h-10 min-w-0 flex-1 items-center gap-3 px-3 text-left -outline-offset-2"
      >
        <FileText className="text-accent" />
        <span className="max-w-1/2 shrink-0 truncate font-medium">{name}</span>
        <span className="flex-1 truncate text-xs text-faint">{path}</span>
        <time className="shrink-0 text-xs text-faint tabular-nums">{OPENED.format(new Date(lastOpened))}</time>
      </button>
      <IconButton
        icon={X}
        size="sm"
        label="从列表中移除（不删除文件）"
        className="opacity-0 group-hover:opacity-100 focus-visible:opacity-100"
        onClick={() => forgetRecent(path)}
      />
    </li>
  );
}
