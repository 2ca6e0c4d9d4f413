// Answers a question about one or several papers: gathers evidence, streams an answer from it, and checks the
// answer's citations against that evidence.

import { untilAborted } from "@/lib/abort";
import { unique } from "@/lib/values";
import type { ChatMessage } from "@/native/chat";
import type { LibraryPaper } from "@/native/library";
import { verifyCitations, type CitationFinding, type EvidenceAnchor, type KnownEvidence } from "./citations";
import { ANSWER_MANY_PAPERS, ANSWER_ONE_PAPER } from "./prompts";
import { evidenceFromIndex } from "./scoring";
import type { Evidence, Run } from "./services";
import { readWholePaper } from "./wholePaper";

export const WARNING_SIGN = "⚠️";
export const TRUNCATED_NOTICE = `\n\n> ${WARNING_SIGN} 回答达到了模型的输出上限，可能不完整。`;
export const MAX_IMAGES = 6;
const STOPPED = "已停止当前精读问答。";
const MAX_DOI_CHECKS = 4;
const MAX_WARNINGS = 4;

export interface QuotedPassage {
  page: number;
  text: string;
  imageUrl?: string;
}

export interface ReaderRequest {
  papers: LibraryPaper[];
  question: string;
  wholePaper?: boolean;
  quote?: QuotedPassage;
  images?: string[];
  extraContext?: string;
  history?: ChatMessage[];
  /** What the agent is doing before there is any text. */
  onStatus?: (status: string) => void;
  /** The whole answer so far. */
  onText?: (text: string) => void;
  onAnchors?: (anchors: EvidenceAnchor[]) => void;
  onEvidencePages?: (pages: number[]) => void;
  onVerifiedDois?: (dois: string[]) => void;
}

interface Gathered {
  /** With the true page count where the PDF was read. */
  papers: LibraryPaper[];
  /** The quoted passage, when it counts, is the last item. */
  evidence: Evidence[];
  quote?: QuotedPassage;
  coverage: string;
  analysedPages: number;
}

function isPageOf(paper: LibraryPaper | undefined, page: number): boolean {
  return Number.isInteger(page) && page >= 1 && (!paper?.page_count || page <= paper.page_count);
}

async function gatherEvidence(run: Run, request: ReaderRequest): Promise<Gathered> {
  const { question, onStatus, quote } = request;
  const [first, second] = request.papers;
  const onPage = (page: number, count: number) => onStatus?.(`正在逐页阅读（第 ${page} / ${count} 页）…`);
  const reading = request.wholePaper && first && !second ? await readWholePaper(run, first, question, onPage) : null;
  const papers = first && reading?.pageCount ? [{ ...first, page_count: reading.pageCount }] : request.papers;

  let found = reading?.evidence ?? [];
  if (!reading?.analysedPages && found.length === 0) {
    onStatus?.("正在检索原文证据…");
    found = await evidenceFromIndex(run, question, papers);
  }
  const evidence = found.filter(({ paper, page }) =>
    isPageOf(
      papers.find(({ id }) => id === paper.id),
      page,
    ),
  );
  const quoteCounts = first && quote && isPageOf(papers[0], quote.page) && (quote.text.trim() || quote.imageUrl);
  if (quoteCounts) evidence.push({ paper: first, page: quote.page, text: quote.text, score: 10 });
  return {
    papers,
    evidence,
    quote: quoteCounts ? quote : undefined,
    coverage: reading?.coverage ?? "",
    analysedPages: reading?.analysedPages ?? 0,
  };
}

const joined = (parts: (string | false | undefined)[], separator: string) => parts.filter(Boolean).join(separator);
const titleAttribute = (paper: LibraryPaper) => `paper="${paper.title.replaceAll('"', "'")}"`;
const yearAttribute = (paper: LibraryPaper) => `year="${paper.year ?? "n.d."}"`;

function evidenceBlock({ paper, page, text, score, sourceText }: Evidence, index: number): string {
  const attributes = `${titleAttribute(paper)} page="${page}" ${yearAttribute(paper)} rcs_score="${score}/10"`;
  const source = sourceText && `原文片段：${sourceText}`;
  return joined([`<evidence id="E${index + 1}" ${attributes}>`, `关键摘录：${text}`, source, "</evidence>"], "\n");
}

function abstractBlock(paper: LibraryPaper, index: number): string {
  const text = `摘要（无页码）：${paper.abstract_text || "无摘要，仅有题录"}`;
  return `<abstract id="A${index + 1}" ${titleAttribute(paper)} ${yearAttribute(paper)}>\n${text}\n</abstract>`;
}

function quoteBlock({ page, text, imageUrl }: QuotedPassage, id: string): string {
  const imageNote = imageUrl && "此证据包含本消息附带的原始 PDF 裁剪图像。";
  return joined([`用户选中的 PDF 内容（第 ${page} 页，证据 ${id}）：`, text, imageNote], "\n");
}

function questionText({ question, extraContext }: ReaderRequest, { papers, evidence, quote, coverage }: Gathered) {
  const uncovered = papers.filter((paper) => !evidence.some((item) => item.paper.id === paper.id));
  const notes = papers
    .filter((paper) => paper.notes.trim())
    .map((paper) => `- 《${paper.title}》精读笔记：${paper.notes.slice(0, 600)}`);
  return joined(
    [
      `目标问题：${question}`,
      quote && quoteBlock(quote, `E${evidence.length}`),
      extraContext,
      coverage && `全文分析范围：${coverage}`,
      evidence.length > 0 && `原文证据片段：\n${evidence.map(evidenceBlock).join("\n\n")}`,
      ...uncovered.map(abstractBlock),
      notes.length > 0 && `用户已有精读笔记参考：\n${notes.join("\n")}`,
    ],
    "\n\n",
  );
}

/** What of a conversation goes back to the model. */
export function recentHistory(history: readonly ChatMessage[]): ChatMessage[] {
  return history
    .filter(({ content }) => content.trim() && !content.startsWith(WARNING_SIGN))
    .slice(-6)
    .map(({ role, content }) => ({ role, content: content.slice(0, 1600) }));
}

function buildMessages(request: ReaderRequest, gathered: Gathered): ChatMessage[] {
  const crop = gathered.quote?.imageUrl;
  const images = [...(crop ? [crop] : []), ...(request.images ?? [])].slice(0, MAX_IMAGES);
  return [
    { role: "system", content: request.papers.length > 1 ? ANSWER_MANY_PAPERS : ANSWER_ONE_PAPER },
    ...recentHistory(request.history ?? []),
    { role: "user", content: questionText(request, gathered), ...(images.length > 0 && { images }) },
  ];
}

/** A DOI that the papers do not carry may still be real, so it is held against the answer only after a look-up. */
async function findFaults(
  run: Run,
  request: ReaderRequest,
  answer: string,
  papers: LibraryPaper[],
  known: KnownEvidence,
) {
  const { unverified, unverifiedDois } = verifyCitations(answer, papers, known);
  const real: string[] = [];
  const unconfirmed: string[] = [];
  for (const doi of unverifiedDois.slice(0, MAX_DOI_CHECKS)) {
    const lookUp = run.services.verifyDoi(doi).catch(() => null);
    ((await untilAborted(lookUp, run.signal))?.verified ? real : unconfirmed).push(doi);
  }
  if (real.length > 0) request.onVerifiedDois?.(real);
  return unverified.filter(({ kind, token }) => kind !== "unverified_doi" || unconfirmed.includes(token));
}

function citationWarning(findings: CitationFinding[]): string {
  if (findings.length === 0) return "";
  const listed = findings.slice(0, MAX_WARNINGS).map(({ token, reason }) => `${token}（${reason}）`);
  return `\n\n> ${WARNING_SIGN} **引文核验警告**：以下引用或页码未在当前文献证据池中核验通过：${listed.join("；")}`;
}

function reportEvidence(request: ReaderRequest, { papers, evidence }: Gathered): KnownEvidence {
  const evidencePages = unique(evidence.map(({ page }) => page));
  request.onEvidencePages?.(evidencePages);
  if (papers.length !== 1) return { evidencePages };
  const evidenceAnchors = evidence.map(({ page, text }, index) => ({ id: `E${index + 1}`, page, text }));
  request.onAnchors?.(evidenceAnchors);
  return { evidencePages, evidenceAnchors };
}

export async function runPaperReaderAgent(run: Run, request: ReaderRequest): Promise<string> {
  let shown = "";
  try {
    const gathered = await gatherEvidence(run, request);
    const known = reportEvidence(request, gathered);
    const heading = gathered.coverage && `> **全文阅读范围**：${gathered.coverage}\n\n`;
    request.onStatus?.("正在组织回答…");
    const answer = await run.services.streamChat(buildMessages(request, gathered), {
      modelTier: "pro",
      temperature: 0.2,
      taskProfile: gathered.analysedPages > 0 ? "long_review" : "synthesis",
      signal: run.signal,
      onProgress: ({ content }) => content && request.onText?.(heading + content),
    });
    if (answer.content.trim()) shown = heading + answer.content;
    if (answer.finishReason === "cancelled") return shown || STOPPED;
    if (!shown) throw new Error("模型没有返回内容");
    const faults = await findFaults(run, request, answer.content, gathered.papers, known);
    return shown + (answer.truncated ? TRUNCATED_NOTICE : "") + citationWarning(faults);
  } catch (error) {
    if (run.signal.aborted) return shown || STOPPED;
    throw error;
  }
}
