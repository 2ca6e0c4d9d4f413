// Everything the palette offers.

import {
  Cpu,
  FileText,
  Folder,
  FolderOpen,
  FolderPlus,
  LibraryBig,
  Moon,
  Plug,
  Sun,
  type LucideIcon,
} from "lucide-react";
import type { LibraryPaper } from "@/native/library";
import type { ResearchProject } from "@/native/projects";
import { askAndBindFolder } from "../projects/actions";
import { STAGES } from "../stages";
import { openLibrary, openPaperInReader } from "../state/handoffs";
import { goToStage, goToWriting, openDialog, openSettings } from "../state/navigation";
import { activateProject } from "../state/projects";
import { toggleTheme } from "../state/theme";
import type { Searchable } from "./search";

export interface PaletteItem extends Searchable {
  id: string;
  icon: LucideIcon;
  shortcut?: string;
  run: () => void;
}

const MAX_PAPERS = 60;
const PAPERS_BEFORE_SEARCH = 5;

export function stageItems(paperCount: number): PaletteItem[] {
  return STAGES.flatMap(({ id, icon, digit, palette, modes = [] }): PaletteItem[] => [
    {
      id: `stage:${id}`,
      group: "工作舱切换",
      icon,
      label: palette.label,
      subtitle: palette.subtitle(paperCount),
      keywords: palette.keywords,
      shortcut: `Ctrl+${digit}`,
      run: () => (modes.length ? goToWriting("latex") : goToStage(id)),
    },
    ...modes.map(({ mode, label, subtitle, keywords }): PaletteItem => ({
      id: `stage:${id}:${mode}`,
      group: "工作舱切换",
      icon,
      label,
      subtitle: subtitle(paperCount),
      keywords,
      run: () => goToWriting(mode),
    })),
  ]);
}

export function paperItems(projectId: string, projectPapers: LibraryPaper[], paperCount: number): PaletteItem[] {
  const papers = projectPapers
    .slice(0, MAX_PAPERS)
    .map(({ id, title, authors, year, doi, venue }, index): PaletteItem => ({
      id: `paper:${id}`,
      group: "当前课题文献",
      icon: FileText,
      label: title,
      subtitle: [year, authors.slice(0, 2).join(", "), doi].filter(Boolean).join(" · ") || "打开本地文献库阅读器",
      keywords: [...authors, doi, venue].join(" "),
      onlyWhenSearching: index >= PAPERS_BEFORE_SEARCH,
      run: () => openPaperInReader({ projectId, paperId: id }),
    }));
  const wholeLibrary: PaletteItem = {
    id: "library",
    group: "当前课题文献",
    icon: LibraryBig,
    label: `前往文献库查看全部文献（共 ${paperCount} 篇）`,
    subtitle: "切换至全局文献书库检索或关联到当前课题",
    keywords: "全部文献 global library search 文献库",
    run: () => openLibrary("all"),
  };
  return paperCount > projectPapers.length ? [...papers, wholeLibrary] : papers;
}

export function projectItems(projects: ResearchProject[], activeId: string): PaletteItem[] {
  return [
    ...projects.map(({ projectId, name, workspaceDir }): PaletteItem => ({
      id: `project:${projectId}`,
      group: "研究课题",
      icon: Folder,
      label: name,
      subtitle: projectId === activeId ? "当前所在课题" : (workspaceDir ?? "切换至该研究课题"),
      keywords: `project 课题 项目 ${name}`,
      run: () => activateProject(projectId),
    })),
    {
      id: "new-project",
      group: "研究课题",
      icon: FolderPlus,
      label: "新建研究课题文件夹",
      subtitle: "创建新的空白或标准学术研究项目",
      keywords: "new project 新建 项目 课题",
      run: () => openDialog("newProject"),
    },
    {
      id: "bind-folder",
      group: "研究课题",
      icon: FolderOpen,
      label: "从本地文件夹打开研究课题",
      subtitle: "零侵入挂载电脑上已有的文献、数据与代码目录",
      keywords: "open folder 打开文件夹 挂载 目录",
      run: askAndBindFolder,
    },
  ];
}

export function settingItems(dark: boolean): PaletteItem[] {
  return [
    {
      id: "theme",
      group: "工作台设置",
      icon: dark ? Sun : Moon,
      label: dark ? "切换为浅色瓷白主题" : "切换为深色曜石夜读主题",
      subtitle: "调整全工作台亮/暗阅读配色",
      keywords: "theme dark light 主题 亮色 暗色 护眼",
      run: toggleTheme,
    },
    {
      id: "models",
      group: "工作台设置",
      icon: Cpu,
      label: "模型与 API 配置",
      subtitle: "配置 Fast / Pro 模型路由与连接测试",
      keywords: "api llm model key 模型 配置 设置",
      run: openSettings,
    },
    {
      id: "search-extensions",
      group: "工作台设置",
      icon: Plug,
      label: "检索扩展与 MCP 配置",
      subtitle: "管理 Ai2 Asta、Semantic Scholar Key 与自定义 MCP",
      keywords: "mcp asta semantic scholar 检索 扩展",
      run: openSettings,
    },
  ];
}
