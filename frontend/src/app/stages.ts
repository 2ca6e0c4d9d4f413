// The table of work stages. The rail, the palette, the shortcuts and the stage area are all drawn from it, so a new
// stage is one folder under stages/ and one entry here. A stage's code loads on its first visit; after that it stays
// mounted, hidden, so that conversations, scroll positions and open files survive a switch.

import { Compass, FlaskConical, LibraryBig, PenLine, Presentation, ScrollText, type LucideIcon } from "lucide-react";
import type { ComponentType } from "react";
import type { ResearchProject } from "@/native/projects";
import type { WritingMode } from "./state/navigation";

export type StageId = "explore" | "library" | "autopaper" | "writer" | "review" | "ppt";

export interface StageProps {
  /** False while another stage is showing. */
  active: boolean;
  /** Its `workspaceDir` may be null; `ensureProjectWorkspace` then gives the folder and makes it the project root. */
  project: ResearchProject;
}

export interface PaletteEntry {
  label: string;
  subtitle: (paperCount: number) => string;
  keywords: string;
}

export interface Stage {
  id: StageId;
  label: string;
  /** Names the stage in its error screen. */
  name: string;
  icon: LucideIcon;
  /** The digit that opens it together with Ctrl. */
  digit: string;
  palette: PaletteEntry;
  /** Further palette entries, each opening the stage in a mode of its own and having no shortcut. */
  modes?: (PaletteEntry & { mode: WritingMode })[];
  loadingText: string;
  /** The stage is made anew whenever this changes. */
  identity?: (project: ResearchProject) => string;
  /**
   * The stage works in a folder of its own rather than the research project's: the header is hidden and the frame
   * leaves the core's project root to it. Other stages, and making a project, move that root, so it must set it again.
   */
  standalone?: boolean;
  /** Loads the module whose default export is the stage's component. */
  load: () => Promise<{ default: ComponentType<StageProps> }>;
}

export const STAGES: Stage[] = [
  {
    id: "explore",
    label: "探索",
    name: "探索研究",
    icon: Compass,
    digit: "1",
    palette: {
      label: "前往 · 文献探索",
      subtitle: () => "多源深度调研与候选证据标本池",
      keywords: "explore 探索 调研 文献搜索",
    },
    loadingText: "正在加载文献探索...",
    load: () => import("@/stages/explore/ExploreStage"),
  },
  {
    id: "library",
    label: "文献库",
    name: "文献库",
    icon: LibraryBig,
    digit: "2",
    palette: {
      label: "前往 · 文献库",
      subtitle: (paperCount) => `本地 PDF 书库、精读批注与引用管理（共 ${paperCount} 篇）`,
      keywords: "library 文献库 pdf 书库 阅读器",
    },
    loadingText: "正在加载文献库...",
    load: () => import("@/stages/library/LibraryStage"),
  },
  {
    id: "autopaper",
    label: "论文工坊",
    name: "AI 论文工坊",
    icon: FlaskConical,
    digit: "3",
    palette: {
      label: "前往 · AI 论文工坊",
      subtitle: () => "门禁驱动的论文规划、成稿与图表工作台",
      keywords: "autopaper 论文工坊 成稿 dag 门禁",
    },
    loadingText: "正在加载 AI 论文工坊...",
    identity: (project) => `${project.projectId}\n${project.workspaceDir}`,
    load: () => import("@/stages/autopaper/WorkshopStage"),
  },
  {
    id: "writer",
    label: "写作舱",
    name: "写作舱",
    icon: PenLine,
    digit: "4",
    palette: {
      label: "前往 · 写作舱（LaTeX 模式）",
      subtitle: () => "双栏源码编译与 SyncTeX 双向定位",
      keywords: "writer latex tex 编译 写作舱",
    },
    modes: [
      {
        mode: "word",
        label: "前往 · 写作舱（Word 模式）",
        subtitle: () => "原生 OOXML A4 学术文稿编辑与修订",
        keywords: "writer word docx 写作舱 学术文稿",
      },
    ],
    loadingText: "正在加载 LaTeX 专业工作台...",
    standalone: true,
    load: () => import("@/stages/writing/WritingStage"),
  },
  {
    id: "review",
    label: "审润回稿",
    name: "审润回稿",
    icon: ScrollText,
    digit: "5",
    palette: {
      label: "前往 · 审润回稿",
      subtitle: () => "学术润色对比、模拟审稿与 Rebuttal 回复",
      keywords: "review polish rebuttal 审稿 润色 回复信 修订",
    },
    loadingText: "正在加载审润回稿...",
    identity: (project) => project.projectId || "global",
    load: () => import("@/stages/review/ReviewStage"),
  },
  {
    id: "ppt",
    label: "学术PPT",
    name: "学术 PPT",
    icon: Presentation,
    digit: "6",
    palette: {
      label: "前往 · 学术 PPT",
      subtitle: () => "论文转可编辑学术汇报与 Beamer 答辩",
      keywords: "ppt slides 演示 答辩 幻灯片",
    },
    loadingText: "正在加载学术 PPT 工坊...",
    identity: (project) => `${project.projectId}\n${project.workspaceDir}`,
    load: () => import("@/stages/slides/SlideStage"),
  },
];

export const FIRST_STAGE = STAGES[0]!.id;
