// Everything that the slide workshop says to the slide agent.

import type { SlidePaperProject } from "@/app/state/slideProjects";
import type { LibraryPaper } from "@/native/library";
import { NOTES_FILE, SVG_FOLDER } from "./deck";

function paperLine({ id, title, year, doi }: LibraryPaper): string {
  const facts = [year, doi && `DOI ${doi}`, `paper_id ${id}`];
  return `- ${title}（${facts.filter(Boolean).join("，")}）`;
}

interface Briefing {
  paper: SlidePaperProject | null;
  papers: LibraryPaper[];
  /** The engine's sheet of the deck's pictures, when it has two or more. */
  figures: unknown;
  /** Relative to the workspace, "." for its root. */
  deckDir: string;
}

export function slideTurnContext({ paper, papers, figures, deckDir }: Briefing): string {
  const deck = deckDir === "." ? "" : `${deckDir}/`;
  return [
    "你在幻灯片工坊里工作，按 zelmar-slides 技能制作 1280×720 的 SVG 页面。",
    `当前幻灯片目录是 ${deckDir === "." ? "工作区根目录" : deckDir}（调用幻灯片工具时 deck_dir 传 ${JSON.stringify(deckDir)}）。`,
    `页面写到 ${deck}${SVG_FOLDER}/slide_01.svg 这样的文件，讲稿写 ${deck}${NOTES_FILE}。`,
    paper && `汇报依据的论文工程主稿是 ${paper.main_file}。`,
    papers.length > 0 && "作者为这份汇报选定的文献如下：",
    ...papers.map(paperLine),
    figures &&
      `幻灯片已用到的图片一览（引擎生成）：\n${typeof figures === "string" ? figures : JSON.stringify(figures)}`,
  ]
    .filter(Boolean)
    .join("\n");
}

export const generationRequest = (paper: SlidePaperProject) =>
  `请阅读论文 ${paper.main_file}，先列出汇报大纲，再逐页写成学术汇报幻灯片，附上每页讲稿；写完渲染检查并修好阻塞问题。`;
