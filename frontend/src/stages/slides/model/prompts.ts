// Everything that the slide workshop says to the slide agent.

import type { SlidePaperProject } from "@/app/state/slideProjects";
import type { LibraryPaper } from "@/native/library";
import type { MediaSettings } from "@/native/media";
import { NOTES_FILE, SVG_FOLDER } from "./deck";
import type { Material } from "./materials";

function paperLine({ id, title, year, doi }: LibraryPaper): string {
  const facts = [year, doi && `DOI ${doi}`, `paper_id ${id}`];
  return `- ${title}（${facts.filter(Boolean).join("，")}）`;
}

interface Briefing {
  paper: SlidePaperProject | null;
  papers: LibraryPaper[];
  /** By paper id. */
  materials: Record<string, Material>;
  /** The engine's sheet of the deck's pictures, when it has two or more. */
  figures: unknown;
  /** Relative to the workspace, "." for its root. */
  deckDir: string;
  /** Empty when the user named none. */
  imageModel: string;
  media: MediaSettings | null;
}

function materialLine(paper: LibraryPaper, material: Material | undefined): string | false {
  if (material?.state !== "saved") return false;
  const figures = material.figures > 0 ? `，其中 ${material.figures} 张原图已存到本地（见各图的 local_path）` : "";
  return `- 《${paper.title}》的在线正文、图表与表格：${material.path}${figures}`;
}

function pictureLines(imageModel: string, media: MediaSettings | null): string[] {
  const stock = media && [media.unsplash_has_key && "Unsplash", media.pexels_has_key && "Pexels"].filter(Boolean);
  return [
    imageModel && `用 AI 生成配图时，model 参数传 ${JSON.stringify(imageModel)}。`,
    stock && (stock.length > 0 ? `可用的图库：${stock.join("、")}。` : "尚未配置图库密钥，不要检索图库照片。"),
  ].filter((line): line is string => Boolean(line));
}

export function slideTurnContext({ paper, papers, materials, figures, deckDir, imageModel, media }: Briefing): string {
  const saved = papers.map((entry) => materialLine(entry, materials[entry.id])).filter(Boolean);
  const deck = deckDir === "." ? "" : `${deckDir}/`;
  return [
    "你在幻灯片工坊里工作，按 zelmar-slides 技能制作 1280×720 的 SVG 页面。",
    `当前幻灯片目录是 ${deckDir === "." ? "工作区根目录" : deckDir}（调用幻灯片工具时 deck_dir 传 ${JSON.stringify(deckDir)}）。`,
    `页面写到 ${deck}${SVG_FOLDER}/slide_01.svg 这样的文件，讲稿写 ${deck}${NOTES_FILE}。`,
    paper && `汇报依据的论文工程主稿是 ${paper.main_file}。`,
    papers.length > 0 && "作者为这份汇报选定的文献如下：",
    ...papers.map(paperLine),
    saved.length > 0 && "这些文献的在线素材已保存在工作区：",
    ...saved,
    ...pictureLines(imageModel, media),
    figures &&
      `幻灯片已用到的图片一览（引擎生成）：\n${typeof figures === "string" ? figures : JSON.stringify(figures)}`,
  ]
    .filter(Boolean)
    .join("\n");
}

export const generationRequest = (paper: SlidePaperProject) =>
  `请阅读论文 ${paper.main_file}，先列出汇报大纲，再逐页写成学术汇报幻灯片，附上每页讲稿；写完渲染检查并修好阻塞问题。`;
