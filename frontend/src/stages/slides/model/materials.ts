// The online material of the papers that a deck is about: a paper's open HTML version (headings, text, figures and
// tables) kept as JSON in the workspace, named by the URL-encoded paper id, with its figures saved beside it, so that
// the agent reads them from disk and pages show the figures offline.

import type { LibraryPaper } from "@/native/library";
import { getPresentationImage, getPresentationSource, type PaperFigure } from "@/native/literature";
import { base64Of } from "@/lib/dataUrl";
import { writeWorkspaceBinary, writeWorkspaceFile } from "@/native/workspace";

export const SOURCES_FOLDER = "ppt-materials/sources";
export const FIGURES_FOLDER = "ppt-materials/figures";

/** Pictures fetched at once for one paper. */
const PICTURES_AT_ONCE = 4;

const EXTENSIONS: Record<string, string> = { "image/png": "png", "image/jpeg": "jpg", "image/webp": "webp" };

export const sourcePath = (paperId: string) => `${SOURCES_FOLDER}/${encodeURIComponent(paperId)}.json`;

export type Material =
  | { state: "loading" }
  | { state: "saved"; path: string; figures: number }
  /** The paper has no open HTML version, or it could not be read. */
  | { state: "none" };

/** A figure as saved: its workspace copy, when the picture could be fetched. */
export interface SavedFigure extends PaperFigure {
  local_path?: string;
}

const typeOf = (dataUrl: string) => /^data:([^;,]+)/.exec(dataUrl)?.[1] ?? "";

async function saveFigure(dir: string, paperId: string, figure: PaperFigure, number: number): Promise<SavedFigure> {
  try {
    const dataUrl = await getPresentationImage(figure.image_url);
    const extension = EXTENSIONS[typeOf(dataUrl)];
    if (!extension) return figure;
    const name = `figure-${String(number).padStart(2, "0")}.${extension}`;
    const path = `${FIGURES_FOLDER}/${encodeURIComponent(paperId)}/${name}`;
    await writeWorkspaceBinary(dir, path, base64Of(dataUrl));
    return { ...figure, local_path: path };
  } catch {
    return figure;
  }
}

async function saveFigures(dir: string, paperId: string, figures: PaperFigure[]): Promise<SavedFigure[]> {
  const saved: SavedFigure[] = [];
  for (let start = 0; start < figures.length; start += PICTURES_AT_ONCE) {
    const batch = figures.slice(start, start + PICTURES_AT_ONCE);
    saved.push(...(await Promise.all(batch.map((figure, k) => saveFigure(dir, paperId, figure, start + k + 1)))));
  }
  return saved;
}

/** Fetches and saves one paper's material; a paper without an online version, or a failed request, gives none. */
export async function saveMaterial(dir: string, paper: LibraryPaper, paperIndex: number): Promise<Material> {
  const item = {
    paper_id: paper.id,
    paper_title: paper.title,
    paper_index: paperIndex,
    arxiv_id: paper.arxiv_id,
    url: paper.pdf_url || paper.source_url,
  };
  const source = await getPresentationSource(item, paper.doi).catch(() => null);
  if (!source) return { state: "none" };
  const figures = await saveFigures(dir, paper.id, source.figures);
  const path = sourcePath(paper.id);
  await writeWorkspaceFile(dir, path, `${JSON.stringify({ ...source, figures }, null, 2)}\n`);
  return { state: "saved", path, figures: figures.filter(({ local_path }) => local_path).length };
}
