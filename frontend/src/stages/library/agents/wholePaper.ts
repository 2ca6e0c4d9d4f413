// Evidence from reading a paper from its first page to its last, a few passages at a time.

import { normaliseScore } from "@/lib/modelReply";
import { isRecord, unique } from "@/lib/values";
import type { LibraryPaper } from "@/native/library";
import type { ExtractedPage } from "@/pdf";
import { READ_PASSAGES } from "./prompts";
import { askForJson, type Evidence, type Run } from "./services";

const PASSAGE_CHARS = 3000;
const BATCH_PASSAGES = 4;
const BATCH_CHARS = 9000;
const EXCERPT_CHARS = 480;
const MAX_EVIDENCE = 32;
const MAX_LISTED_PAGES = 16;

interface Passage {
  page: number;
  text: string;
}

type Excerpt = Omit<Evidence, "paper">;

export interface Reading {
  evidence: Evidence[];
  /** Tells the user how much of the paper the answer rests on. */
  coverage: string;
  analysedPages: number;
  /** Zero when the PDF could not be read. */
  pageCount: number;
}

const evenSpaces = (text: string) => text.replace(/\s+/g, " ").trim();

function hasBodyText({ text, scanned }: ExtractedPage): boolean {
  if (!scanned) return text.trim() !== "";
  return /[\p{L}\p{Sm}]/u.test(text.replace(/\b(?:page|p\.)\s*\d+|第\s*\d+\s*页/gi, ""));
}

function cutPassages({ page, text }: ExtractedPage): Passage[] {
  const passages: Passage[] = [];
  for (let rest = evenSpaces(text); rest;) {
    const space = rest.length > PASSAGE_CHARS ? rest.lastIndexOf(" ", PASSAGE_CHARS) : -1;
    const end = space > PASSAGE_CHARS / 2 ? space : PASSAGE_CHARS;
    passages.push({ page, text: rest.slice(0, end) });
    rest = rest.slice(end).trimStart();
  }
  return passages;
}

function inBatches(passages: Passage[]): Passage[][] {
  const batches: Passage[][] = [];
  for (const passage of passages) {
    const batch = batches.at(-1);
    const chars = batch?.reduce((sum, { text }) => sum + text.length, passage.text.length) ?? 0;
    if (batch && batch.length < BATCH_PASSAGES && chars <= BATCH_CHARS) batch.push(passage);
    else batches.push([passage]);
  }
  return batches;
}

/** The excerpts that the model quoted faithfully; null when its reply did not come back whole. */
async function readBatch(run: Run, title: string, question: string, batch: Passage[]): Promise<Excerpt[] | null> {
  const user = `Paper: ${title}\nQuestion: ${question}\n\n${JSON.stringify(batch)}`;
  const { value, truncated } = await askForJson(run, READ_PASSAGES, user);
  if (truncated || !isRecord(value) || !Array.isArray(value.items)) return null;
  return value.items.filter(isRecord).flatMap(({ index, score, excerpt }) => {
    const passage = typeof index === "number" ? batch[index - 1] : undefined;
    const text = typeof excerpt === "string" ? evenSpaces(excerpt) : "";
    if (typeof score !== "number" || !text || text.length > EXCERPT_CHARS || !passage?.text.includes(text)) return [];
    return { page: passage.page, text, score: normaliseScore(score) };
  });
}

/** Every page's best excerpt comes before any page's second best, so the evidence spreads over the paper. */
function chooseExcerpts(excerpts: Excerpt[]): Excerpt[] {
  const bests: Excerpt[] = [];
  const seconds: Excerpt[] = [];
  for (const excerpt of excerpts.toSorted((a, b) => b.score - a.score)) {
    const best = bests.find(({ page }) => page === excerpt.page);
    if (!best) bests.push(excerpt);
    else if (best.text !== excerpt.text && !seconds.some(({ page }) => page === excerpt.page)) seconds.push(excerpt);
  }
  return [...bests, ...seconds].slice(0, MAX_EVIDENCE).sort((a, b) => a.page - b.page);
}

function aboutPages(pages: number[], remark: string): string {
  if (pages.length === 0) return "";
  const more = pages.length > MAX_LISTED_PAGES ? `等 ${pages.length} 页` : "";
  return `第 ${pages.slice(0, MAX_LISTED_PAGES).join("、")} 页${more}${remark}`;
}

const unread = (coverage: string): Reading => ({ evidence: [], coverage, analysedPages: 0, pageCount: 0 });

export async function readWholePaper(
  run: Run,
  paper: LibraryPaper,
  question: string,
  onPage?: (page: number, pageCount: number) => void,
): Promise<Reading> {
  if (!paper.pdf_path) return unread("未关联本地 PDF，无法逐页分析。");
  const extracted = await run.services.extractPageTexts(paper.pdf_path, { signal: run.signal }).catch(() => null);
  run.signal.throwIfAborted();
  if (!extracted) return unread("本地 PDF 无法读取，未完成逐页分析。");

  const { pageCount } = extracted;
  const readable = extracted.pages.filter(hasBodyText);
  const excerpts: Excerpt[] = [];
  const failed: number[] = [];
  for (const batch of inBatches(readable.flatMap(cutPassages))) {
    onPage?.(batch[0]!.page, pageCount);
    const found = await readBatch(run, paper.title, question, batch);
    if (found) excerpts.push(...found);
    else failed.push(...batch.map(({ page }) => page));
  }

  const allPages = Array.from({ length: pageCount }, (_, index) => index + 1);
  const textless = allPages.filter((number) => !readable.some(({ page }) => page === number));
  const analysedPages = readable.length - unique(failed).length;
  const coverage =
    `已逐页分析 ${analysedPages}/${pageCount} 页正文。` +
    aboutPages(textless, "缺少可读取的正文。") +
    aboutPages(unique(failed), "的分析未能完整返回。");
  const evidence = chooseExcerpts(excerpts).map((excerpt) => ({ ...excerpt, paper }));
  return { evidence, coverage, analysedPages, pageCount };
}
