// The slide engine: rendering and checking a deck's SVG pages, building the PowerPoint file and the PDF, templates and
// deck files, and the progress that it reports while it works.

import { invoke, nativeEvent } from "./bridge";

export interface RenderedSlide {
  slide_index: number;
  label: string;
  source_path: string;
  png_path: string;
  width: number;
  height: number;
  broken_images: string[];
  ppt_master_errors: string[];
  ppt_master_warnings: string[];
  audit: unknown;
}

export interface DeckQuality {
  average_score: number;
  blocking_count: number;
  warning_count: number;
  real_image_slide_count: number;
  formula_count: number;
  deck_blocking_issues: string[];
  deck_warnings: string[];
}

export interface RenderedDeck {
  deck_dir: string;
  svg_source_dir: string;
  total_slides: number;
  contact_sheet_path?: string | null;
  /** The names of the pages that the check blocks. */
  flagged_blocking_slides: string[];
  summary: string;
  hint: string;
  quality: DeckQuality;
  rendered: RenderedSlide[];
}

export interface ExportedDeck {
  status: string;
  output_path?: string | null;
  deck_dir: string;
  slide_count: number;
  size_bytes: number;
  omml_equation_count: number;
  media_count: number;
  used_roundtrip: boolean;
  summary: string;
}

export interface ExportOptions {
  outputName?: string;
  templatePath?: string;
  lang?: string;
  nativeChartsAndTables?: boolean;
  force?: boolean;
}

/** `slides` names pages to render of all of them. */
export const renderSlides = (workspaceDir: string, deckDir: string, slides?: string[]) =>
  invoke<RenderedDeck>("ppt_engine_render_slides", { workspaceDir, deckDir, ...(slides && { slides }) });

export async function exportPptx(workspaceDir: string, deckDir: string, options: ExportOptions = {}) {
  const { force = false, ...set } = options;
  const reply = await invoke<ExportedDeck>("ppt_engine_export_pptx", { workspaceDir, deckDir, ...set, force });
  if (reply.status === "blocked" || !reply.output_path) throw new Error(reply.summary || "导出被 PPT Master 质检拦截");
  return reply as ExportedDeck & { output_path: string };
}

export interface ExportedPdf {
  deck_dir: string;
  output_path: string;
  slide_count: number;
  size_bytes: number;
  summary: string;
}

/** One page a slide, drawn by the engine from the pages themselves, text kept as text. */
export const exportPdf = (workspaceDir: string, deckDir: string) =>
  invoke<ExportedPdf>("ppt_engine_export_pdf", { workspaceDir, deckDir });

export const importTemplate = (workspaceDir: string, deckDir: string, templateRelPath: string) =>
  invoke<unknown>("ppt_engine_import_template", { workspaceDir, deckDir, templateRelPath });

/** The deck-relative paths that were deleted, and those that held no file. */
export interface RemovedDeckFiles {
  removed: string[];
  missing: string[];
}

/** The engine answers how many files it removed, so each path is asked for on its own to say which ones they were. */
export async function removeDeckFiles(
  workspaceDir: string,
  deckDir: string,
  deckRelPaths: string[],
): Promise<RemovedDeckFiles> {
  const answer: RemovedDeckFiles = { removed: [], missing: [] };
  for (const path of deckRelPaths) {
    const count = await invoke<number>("ppt_engine_remove_deck_files", { workspaceDir, deckDir, deckRelPaths: [path] });
    (count > 0 ? answer.removed : answer.missing).push(path);
  }
  return answer;
}

/** The sheet that shows the agent the deck's pictures; none when the engine cannot make it. */
export const buildFiguresSheet = (workspaceDir: string, deckDir: string) =>
  invoke<unknown>("ppt_engine_build_figures_sheet", { workspaceDir, deckDir }).catch(() => null);

export type EngineJob = "ppt_export_pptx" | "ppt_import_template" | "ppt_render_slides";

export interface EngineEvent {
  kind: string;
  workspaceDir: string;
  deckDir?: string;
  eventType: string;
  summary?: string;
  message?: string;
  outputPath?: string;
}

export const onEngineEvent = nativeEvent<EngineEvent>("nerith-ppt-engine-event");
