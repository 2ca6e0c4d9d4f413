// Giving papers their PDF, and their PDF's text to the index.

import { putPapers } from "@/app/state/papers";
import { untilAborted } from "@/lib/abort";
import { errorText } from "@/lib/errors";
import { streamChat } from "@/native/chat";
import { attachPdf, downloadPdfForPaper, indexPaperPages, type LibraryPaper } from "@/native/library";
import { resolveFulltext, type FulltextCandidate } from "@/native/literature";
import { pickFile } from "@/native/plugins";
import { extractPageTexts, type ExtractedText } from "@/pdf";
import { confirm } from "@/ui";
import { TRANSCRIBE_PAGE } from "../agents/prompts";
import { runJob, titleOf, type JobContext, type Outcome } from "./jobs";

export const PDF_FILES = [{ name: "PDF Files", extensions: ["pdf"] }];
export const NO_OPEN_PDF = "未找到开放获取的 PDF";
/** The core's notice when no service answered, so that nothing can be said about an open copy. */
export const NO_SERVICE_REACHED = "没有连上任何文献服务";

async function transcribe(imageUrl: string, signal: AbortSignal): Promise<string> {
  const answer = await streamChat([{ role: "user", content: TRANSCRIBE_PAGE, images: [imageUrl] }], {
    temperature: 0,
    taskProfile: "synthesis",
    requireImages: true,
    signal,
  });
  signal.throwIfAborted();
  return answer.content.trim();
}

/** With `ocr`, a vision model reads the pages that have no text of their own. */
export function readPdf(path: string, { signal, onStep }: JobContext, ocr = false) {
  return extractPageTexts(path, {
    signal,
    onProgress: (page, count) => onStep(`正在读取第 ${page} / ${count} 页`),
    recognise: ocr ? (imageUrl) => transcribe(imageUrl, signal) : undefined,
  });
}

/** Gives a remark on the result. Unreadable pages are sent empty, since the core counts the pages it gets. */
async function indexText(paperId: string, { pageCount, pages }: ExtractedText) {
  const texts = new Map(pages.map(({ page, text }) => [page, text]));
  const all = Array.from({ length: pageCount }, (_, index) => ({
    page_num: index + 1,
    text: texts.get(index + 1) ?? "",
  }));
  const paper = await indexPaperPages(paperId, all);
  putPapers([paper]);
  const withText = all.filter(({ text }) => text).length;
  const note = paper.is_indexed ? `已索引 ${withText} / ${pageCount} 页` : "没有文本层，可用“OCR 识别并索引”建立索引";
  return { indexed: paper.is_indexed, note };
}

/** For a PDF that is already stored: it stays there even when its text cannot be indexed. */
export function indexOrExplain(paperId: string, text: ExtractedText | Promise<ExtractedText>): Promise<string> {
  return Promise.resolve(text)
    .then(async (read) => (await indexText(paperId, read)).note)
    .catch((error: unknown) => `未能建立索引: ${errorText(error)}`);
}

export function indexPapers(papers: LibraryPaper[], ocr = false) {
  return runJob(ocr ? "OCR 识别并索引" : "建立页级索引", papers, titleOf, async (paper, context) => {
    if (!paper.pdf_path) return { state: "skipped", name: paper.title, note: "没有 PDF" };
    const text = await readPdf(paper.pdf_path, context, ocr);
    const { indexed, note } = await indexText(paper.id, text);
    return { state: indexed ? "done" : "skipped", name: paper.title, note };
  });
}

export async function pickAndAttachPdf(paper: LibraryPaper) {
  const message = "现有的 PDF 副本及其页级索引将被替换，已有批注的位置可能不再对应。";
  if (paper.pdf_path && !(await confirm({ title: "替换 PDF？", message, confirmLabel: "选择文件", danger: true })))
    return;
  const path = await pickFile({ title: "选择要关联的 PDF", filters: PDF_FILES });
  if (!path) return;
  await runJob("关联本地 PDF", [paper], titleOf, async (_paper, context) => {
    // Read first, so that a broken file never replaces a good one.
    const text = await readPdf(path, context);
    putPapers([await attachPdf(paper.id, path)]);
    return { state: "done", name: paper.title, note: await indexOrExplain(paper.id, text) };
  });
}

export function findPdfCandidates({ doi, arxiv_id, source_url, pdf_url }: LibraryPaper) {
  return resolveFulltext({ doi, arxivId: arxiv_id, sourceUrl: source_url, pdfUrl: pdf_url, pdfCandidates: [] });
}

async function downloadFirstOf(candidates: FulltextCandidate[], paper: LibraryPaper, context: JobContext) {
  const failures: string[] = [];
  for (const { url, source } of candidates) {
    context.signal.throwIfAborted();
    context.onStep(`正在从 ${source} 下载`);
    const stored = await downloadPdfForPaper(paper.id, url).catch((error: unknown) => {
      failures.push(`${source}: ${errorText(error)}`);
    });
    if (!stored?.pdf_path) continue;
    putPapers([stored]);
    const note = await indexOrExplain(paper.id, readPdf(stored.pdf_path, context));
    return { state: "done", name: paper.title, note: `来自 ${source}，${note}` } satisfies Outcome;
  }
  throw new Error(failures.join("；"));
}

/** Tries `chosen`, or else every open-access address that can be found, in turn. */
export function downloadPdfs(papers: LibraryPaper[], chosen?: FulltextCandidate[]) {
  return runJob("下载开放获取 PDF", papers, titleOf, async (paper, context) => {
    if (paper.pdf_path) return { state: "skipped", name: paper.title, note: "已有 PDF" };
    if (chosen) return downloadFirstOf(chosen, paper, context);
    const { candidates, notices } = await untilAborted(findPdfCandidates(paper), context.signal);
    if (candidates.length > 0) return downloadFirstOf(candidates, paper, context);
    if (notices.includes(NO_SERVICE_REACHED)) throw new Error(`${notices.join("；")}，请检查网络后重试`);
    return { state: "skipped", name: paper.title, note: [NO_OPEN_PDF, ...notices].join("；") };
  });
}
