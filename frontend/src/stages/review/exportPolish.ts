// Writing accepted polish back into the author's Word file, as tracked changes with comments or as a clean copy.

import { applyDocxPolish, type PolishRevision } from "@/native/docx";
import { pickSavePath, saveAs } from "@/native/plugins";
import type { Paragraph } from "./agents/manuscript";
import { buildLossyPolishedDocx } from "./lossyDocx";
import { cardClass, type PolishCard } from "./agents/polish";
import type { ReviewDocument } from "@/storage/reviewSessions";

export type ExportMode = "track_changes" | "clean";

const AUTHOR = "Velmora Zelmar";

/** The revisions to write: cards the author accepted (or, under "accept", left pending) whose text changed. */
export function polishRevisions(
  cards: PolishCard[],
  mode: ExportMode,
  pending: "accept" | "keep_original" = "keep_original",
) {
  return cards
    .filter((card) => {
      const kind = cardClass(card);
      return (kind === "accepted" || (kind === "pending" && pending === "accept")) && card.original !== card.revised;
    })
    .map((card): PolishRevision => ({
      ...(card.pIndex >= 0 && { pIndex: card.pIndex }),
      original: card.original,
      revised: card.revised,
      ...(mode === "track_changes" && { reason: card.reason }),
      diffTokens: card.diffTokens,
    }));
}

const sameFile = (a: string, b: string) => a.replace(/\\/g, "/").toLowerCase() === b.replace(/\\/g, "/").toLowerCase();

/** Asks where to save and writes the polished document there; null when the author cancels. */
const exportTitle = (mode: ExportMode) =>
  mode === "track_changes" ? "导出 Word 原生留痕修订版 (.docx)" : "导出 Word 学术润色定稿 (.docx)";
const exportName = (stem: string, mode: ExportMode) => `${stem}-${mode === "track_changes" ? "修订版" : "定稿"}.docx`;

/** Pasted text has no original, so a new document is written; null when the author cancels. */
export function exportPastedDocx(paragraphs: Paragraph[], cards: PolishCard[], mode: ExportMode) {
  return saveAs(exportTitle(mode), exportName("manuscript", mode), buildLossyPolishedDocx(paragraphs, cards, mode));
}

export async function exportPolishedDocx(document: ReviewDocument, cards: PolishCard[], mode: ExportMode) {
  const target = await pickSavePath(exportTitle(mode), exportName(document.fileName.replace(/\.docx$/i, ""), mode));
  if (!target) return null;
  if (document.filePath && sameFile(target, document.filePath))
    throw new Error("为避免直接覆盖原始文稿，请另存为新的 .docx 文件名");
  try {
    const result = await applyDocxPolish({
      ...(document.filePath ? { filePath: document.filePath } : { docxBase64: document.bytes }),
      outputPath: target,
      mode,
      author: AUTHOR,
      revisions: polishRevisions(cards, mode),
    });
    return { path: target, ...result };
  } catch (error) {
    throw new Error(
      `原位无损写入失败（为防止丢失原图、表格与排版已中止）：${String(error instanceof Error ? error.message : error) || "原位 OOXML 写入未返回有效数据"}`,
    );
  }
}
