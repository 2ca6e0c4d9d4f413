// The rebuttal strategist: reviewers' comments become atomic issues with a triage and a tone, and then a response to
// each. Every cited DOI must come from material the authors can check; anything else is removed and flagged.

import { askForJson, isStopped } from "@/lib/modelCalls";
import { extractJsonBlock } from "@/lib/modelReply";
import { isRecord, parseJson } from "@/lib/values";
import type { ModelTier } from "@/native/chat";
import type { LibraryPaper } from "@/native/library";
import type { PaperMetadata } from "@/native/literature";
import { fill, streamCall, type ReviewRun } from "./calls";
import { EXCERPT_BUDGET, excerptManuscript } from "./excerpt";
import { buildResponseLetterMarkdown } from "./letters";
import { salvageObjects } from "./polish";
import DRAFT_PROMPT from "./prompts/rebuttal-draft.md?raw";
import FULL_PROMPT from "./prompts/rebuttal-full.md?raw";
import PLAN_PROMPT from "./prompts/rebuttal-plan.md?raw";
import QUERIES_PROMPT from "./prompts/rebuttal-queries.md?raw";
import TONE_PROMPT from "./prompts/rebuttal-tone.md?raw";
import { doisIn, normaliseDoi, scanRebuttalSafetyGates, stripUnverifiedDois } from "./safety";

export type IssueSeverity = "major" | "minor" | "question";
export type IssueStance = "constructive" | "skeptical" | "critical";
export type ExperimentTier = "must_do" | "optional" | "explain_only";

export interface RebuttalIssue {
  id: string;
  reviewer: string;
  severity: IssueSeverity;
  stance: IssueStance;
  experimentTier: ExperimentTier | null;
  summary: string;
  reviewerConcern: string;
  originalQuote: string;
  strategy: string;
  manuscriptAction: string;
  beforeExcerpt: string;
  afterExcerpt: string;
  supportingCitations: string[];
  draftedResponse: string;
  safetyFlags: string[];
  userNotes: string;
  resolved: boolean;
  responseApproved: boolean;
}

export interface RebuttalResult {
  openingStatement: string;
  issues: RebuttalIssue[];
  fullResponseLetter: string;
  supportingPapers: PaperMetadata[];
  stage: "planned" | "drafted";
  truncatedWarning: string;
  safetyWarnings: string[];
}

export interface RebuttalRequest {
  comments: string;
  manuscript?: string;
  notes?: string;
  fetchSupportingRefs?: boolean;
  libraryPapers?: LibraryPaper[];
  planOnly?: boolean;
  tier?: ModelTier;
  onPhase?: (phase: string) => void;
  onProgress?: (characters: number) => void;
}

export const TIER_LABELS: Record<ExperimentTier, string> = {
  must_do: "必补实验",
  optional: "可选实验",
  explain_only: "仅解释澄清",
};

export const TONE_STRATEGIES = {
  agree_revise:
    "Fully acknowledge the reviewer's insightful suggestion, thank them warmly, and clearly state the exact manuscript revision / supplementary analysis added.",
  clarify_politely:
    "Politely clarify the misunderstanding without sounding defensive; point directly to the relevant method/evidence in the manuscript and explain how the text has been made clearer.",
  firm_rebuttal:
    "Keep strict courtesy while firmly and objectively defending the methodological choice with a clear technical justification and a clear statement of the boundaries of the scope.",
} as const;

export type ToneStrategy = keyof typeof TONE_STRATEGIES;

const LONG_CALL = { temperature: 0.25, profile: "long_review" } as const;
const COMMENT_BUDGET = 24_000;
const POOL_SIZE = 8;

const text = (value: unknown) => (typeof value === "string" ? value.trim() : "");
const texts = (value: unknown) => (Array.isArray(value) ? value.map(text).filter(Boolean) : []);

function tierOf(value: unknown): ExperimentTier | null {
  const word = text(value).toLowerCase();
  if (["must_do", "must-do", "必补实验"].includes(word)) return "must_do";
  if (["optional", "可选实验"].includes(word)) return "optional";
  if (["explain_only", "explain-only", "仅解释澄清"].includes(word)) return "explain_only";
  return null;
}

const oneOf = <Value extends string>(value: unknown, allowed: readonly Value[], fallback: Value): Value =>
  allowed.includes(text(value).toLowerCase() as Value) ? (text(value).toLowerCase() as Value) : fallback;

function shortenComments(comments: string): string {
  if (comments.length <= COMMENT_BUDGET) return comments;
  const head = Math.floor(COMMENT_BUDGET * 0.65);
  return `${comments.slice(0, head)}\n...\n${comments.slice(comments.length - (COMMENT_BUDGET - head))}`;
}

const titleKey = (title: string) => title.toLowerCase().replace(/[^\p{L}\p{N}]/gu, "");

async function findSupportingPapers(run: ReviewRun, comments: string): Promise<PaperMetadata[]> {
  const { value, text: reply } = await askForJson(run, QUERIES_PROMPT, shortenComments(comments));
  const queries = Array.isArray(value)
    ? value.filter((query): query is string => typeof query === "string" && query.trim().length >= 3).slice(0, 3)
    : [
        reply
          .replace(/<think>[\s\S]*?(?:<\/think>|$)/g, "")
          .replace(/[`"[\]{}]/g, "")
          .trim()
          .slice(0, 80),
      ].filter(Boolean);
  const found = await Promise.all(
    queries.map((query) =>
      run.services
        .searchPapers(query, { limit: 4 })
        .then((result) => result.papers)
        .catch(() => []),
    ),
  );
  run.signal.throwIfAborted();
  const seen = new Set<string>();
  const papers: PaperMetadata[] = [];
  for (const paper of found.flat()) {
    const keys = [paper.doi ? `doi:${normaliseDoi(paper.doi)}` : "", `title:${titleKey(paper.title)}`].filter(Boolean);
    if (keys.some((key) => seen.has(key))) continue;
    keys.forEach((key) => seen.add(key));
    papers.push(paper);
  }
  return papers.slice(0, POOL_SIZE);
}

function chunkQuery(comments: string): string {
  const flat = comments.replace(/\s+/g, " ").trim();
  if (flat.length <= 900) return flat;
  const third = 300;
  const middle = Math.floor(flat.length / 2 - third / 2);
  return [flat.slice(0, third), flat.slice(middle, middle + third), flat.slice(-third)].join(" ");
}

async function libraryEvidence(run: ReviewRun, comments: string, papers: LibraryPaper[]): Promise<string[]> {
  const hits = await run.services
    .searchChunks(chunkQuery(comments), { paperIds: papers.map((paper) => paper.id), topK: 10 })
    .catch(() => []);
  run.signal.throwIfAborted();
  return hits.map((hit) => `[p.${hit.page_num}] (${hit.paper_title}): ${hit.snippet}`);
}

function poolEntry(tag: string, paper: PaperMetadata): string {
  const authors = paper.authors.length ? paper.authors.slice(0, 3).join(", ") : "Unknown";
  const line = `[${tag}] ${paper.title} (${authors}, ${paper.year ?? "n.d."}) | ${paper.venue} DOI:${paper.doi ?? ""}`;
  return paper.abstract_text ? `${line}\n    Abstract: ${paper.abstract_text}` : line;
}

function literaturePool(library: LibraryPaper[], found: PaperMetadata[], chunks: string[]): string {
  const lines = [
    ...library.map((paper, index) => poolEntry(`L${index + 1}`, paper)),
    ...found.map((paper, index) => poolEntry(`S${index + 1}`, paper)),
  ];
  if (chunks.length) lines.push("Page-Level Library Evidence Chunks:", ...chunks);
  return lines.join("\n");
}

const verifiedDois = (...sources: string[]) => new Set(sources.flatMap(doisIn));

/** Removes unverified DOIs from an issue and runs the safety gates over its response. */
function checkIssue(issue: RebuttalIssue, verified: Set<string>, reference: string): RebuttalIssue {
  const citations = issue.supportingCitations.map((citation) => {
    const { text: cleaned, removed } = stripUnverifiedDois(citation, verified);
    return removed ? `${cleaned} (unverified: 未在支撑文献池中核验)` : cleaned;
  });
  const { text: response, removed } = stripUnverifiedDois(issue.draftedResponse, verified);
  const flags = response ? scanRebuttalSafetyGates(response, reference) : [];
  if (removed) flags.push(`已自动剥离 ${removed} 个未核验 DOI`);
  return { ...issue, supportingCitations: citations, draftedResponse: response, safetyFlags: flags };
}

function issueOf(item: Record<string, unknown>, index: number, taken: Set<string>): RebuttalIssue {
  let id = text(item.id) || `Q${index + 1}`;
  for (let suffix = 2; taken.has(id.toLowerCase()); suffix++) id = `${text(item.id) || `Q${index + 1}`}-${suffix}`;
  taken.add(id.toLowerCase());
  return {
    id,
    reviewer: text(item.reviewer) || "Reviewer #1",
    severity: oneOf(item.severity, ["major", "minor", "question"] as const, "major"),
    stance: oneOf(item.stance, ["constructive", "skeptical", "critical"] as const, "constructive"),
    experimentTier: tierOf(item.experimentTier),
    summary: text(item.summary) || `审稿问题 #${index + 1}`,
    reviewerConcern: text(item.reviewerConcern),
    originalQuote: text(item.originalQuote),
    strategy: text(item.strategy),
    manuscriptAction: text(item.manuscriptAction),
    beforeExcerpt: text(item.beforeExcerpt),
    afterExcerpt: text(item.afterExcerpt),
    supportingCitations: texts(item.supportingCitations),
    draftedResponse: text(item.draftedResponse),
    safetyFlags: [],
    userNotes: "",
    resolved: false,
    responseApproved: false,
  };
}

/** The issues and the opening statement of a reply, with what could be saved of one that was cut off. */
function readRebuttalReply(reply: string): { opening: string; items: Record<string, unknown>[] } {
  const value = parseJson(extractJsonBlock(reply));
  if (isRecord(value) && (Array.isArray(value.issues) || text(value.openingStatement)))
    return {
      opening: text(value.openingStatement),
      items: Array.isArray(value.issues) ? value.issues.filter(isRecord) : [],
    };
  const opening = /"openingStatement"\s*:\s*"((?:[^"\\]|\\.)*)"/.exec(reply);
  return {
    opening: opening ? text(parseJson(`"${opening[1]}"`)) : "",
    items: salvageObjects(reply, /"issues"\s*:\s*\[/) ?? [],
  };
}

const letterNotes = (issues: RebuttalIssue[]) =>
  issues.flatMap((issue) => issue.safetyFlags.map((flag) => `[${issue.id}] ${flag}`));

function userText(comments: string, context: string, notes: string, pool: string) {
  return [
    "Reviewer Comments:",
    comments,
    "",
    "Manuscript Context:",
    context || "未提供原文上下文",
    "",
    "Author's Supplementary Notes / New Results:",
    notes.trim() || "无",
    "",
    "Verified Supporting Literature Pool:",
    pool || "无",
  ].join("\n");
}

export async function runRebuttalAgentStreaming(run: ReviewRun, request: RebuttalRequest): Promise<RebuttalResult> {
  const comments = request.comments.trim();
  if (!comments) throw new Error("审稿人意见不能为空，请先粘贴或导入审稿意见。");
  const library = request.libraryPapers ?? [];
  let found: PaperMetadata[] = [];
  if (request.fetchSupportingRefs) {
    request.onPhase?.("正在分析审稿质疑并并发检索 Crossref / OpenAlex 支撑文献...");
    found = await findSupportingPapers(run, comments).catch((error: unknown) => {
      if (isStopped(error) || run.signal.aborted) throw error;
      return [];
    });
  }
  const chunks = library.length ? await libraryEvidence(run, comments, library) : [];
  const pool = literaturePool(library, found, chunks);
  const manuscript = request.manuscript ?? "";
  const notes = request.notes ?? "";
  const verified = verifiedDois(pool, comments, manuscript);
  const planOnly = !!request.planOnly;
  if (planOnly) request.onPhase?.("阶段 1/2：正在拆解原子审稿问题、核心关切与实验分诊（必补 / 可选 / 仅解释）...");
  const context = manuscript ? excerptManuscript(manuscript, EXCERPT_BUDGET.rebuttal).text : "";
  const answer = await streamCall(run, planOnly ? PLAN_PROMPT : FULL_PROMPT, userText(comments, context, notes, pool), {
    tier: request.tier ?? "pro",
    ...LONG_CALL,
    onProgress: request.onProgress,
  });
  const { opening, items } = readRebuttalReply(answer.content);
  const taken = new Set<string>();
  const reference = [comments, manuscript, notes, pool].join("\n");
  const issues = items.map((item, index) => checkIssue(issueOf(item, index, taken), verified, reference));
  const truncated = answer.truncated
    ? "模型输出达到长度上限，末尾部分审稿点可能被截断（已自动抢救完整卡片，请核对是否遗漏）。"
    : "";
  const empty = issues.length === 0 && !opening;
  return {
    openingStatement: planOnly ? "" : opening,
    issues,
    fullResponseLetter: planOnly ? "" : empty ? answer.content.trim() : buildResponseLetterMarkdown(opening, issues),
    supportingPapers: found,
    stage: planOnly ? "planned" : "drafted",
    truncatedWarning: truncated,
    safetyWarnings: letterNotes(issues),
  };
}

export function rebuttalOutcomeMessage(result: RebuttalResult): string {
  return result.stage === "planned"
    ? `策略拆解完成：共 ${result.issues.length} 条原子问题，请确认策略后进入阶段 2`
    : `回复信生成完成：共 ${result.issues.length} 条逐点回应`;
}

function planText(plan: RebuttalResult) {
  return plan.issues
    .map((issue) =>
      [
        `[${issue.id}] (${issue.reviewer} | ${issue.severity} | tier=${issue.experimentTier ?? "explain_only"})`,
        `Summary: ${issue.summary}`,
        `Core Concern: ${issue.reviewerConcern}`,
        `Reviewer Quote: ${issue.originalQuote}`,
        `Approved Strategy: ${issue.strategy}`,
        `Manuscript Action: ${issue.manuscriptAction}`,
        `Author New Results / Notes: ${issue.userNotes.trim() || "无"}`,
        `Supporting Citations: ${issue.supportingCitations.join("; ") || "None"}`,
      ].join("\n"),
    )
    .join("\n\n");
}

export interface DraftRequest {
  plan: RebuttalResult;
  comments: string;
  manuscript?: string;
  notes?: string;
  libraryPapers?: LibraryPaper[];
  tier?: ModelTier;
  onPhase?: (phase: string) => void;
  onProgress?: (characters: number) => void;
}

/** Stage 2: the responses, written from the strategies the authors approved. */
export async function draftRebuttalResponsesFromPlan(run: ReviewRun, request: DraftRequest): Promise<RebuttalResult> {
  const { plan } = request;
  request.onPhase?.(`阶段 2/2：正在基于您确认的 ${plan.issues.length} 条策略与实验数据起草正式回复信...`);
  const manuscript = request.manuscript ?? "";
  const notes = request.notes ?? "";
  const context = manuscript ? excerptManuscript(manuscript, EXCERPT_BUDGET.draft).text : "未提供原文上下文";
  const user = `${planText(plan)}\n\nGlobal Supplementary Notes:\n${notes.trim() || "无"}\n\nManuscript Context:\n${context}`;
  const answer = await streamCall(run, DRAFT_PROMPT, user, {
    tier: request.tier ?? "pro",
    ...LONG_CALL,
    onProgress: request.onProgress,
  });
  const value = parseJson(extractJsonBlock(answer.content));
  const items =
    isRecord(value) && Array.isArray(value.items)
      ? value.items.filter(isRecord)
      : (salvageObjects(answer.content, /"items"\s*:\s*\[/) ?? []);
  const byId = new Map(items.map((item) => [text(item.id).toLowerCase(), item]));
  const verified = verifiedDois(
    ...(request.libraryPapers ?? []).map((paper) => paper.doi ?? ""),
    ...plan.supportingPapers.map((paper) => paper.doi ?? ""),
    request.comments,
    manuscript,
    ...plan.issues.flatMap((issue) => issue.supportingCitations),
  );
  const reference = [request.comments, manuscript, notes, ...plan.issues.map((issue) => issue.userNotes)].join("\n");
  const issues = plan.issues.map((issue) => {
    const item = byId.get(issue.id.toLowerCase());
    if (!item) return issue;
    const merged = {
      ...issue,
      manuscriptAction: text(item.manuscriptAction) || issue.manuscriptAction,
      beforeExcerpt: text(item.beforeExcerpt) || issue.beforeExcerpt,
      afterExcerpt: text(item.afterExcerpt) || issue.afterExcerpt,
      draftedResponse: text(item.draftedResponse) || issue.draftedResponse,
    };
    return checkIssue(merged, verified, reference);
  });
  const opening = (isRecord(value) && text(value.openingStatement)) || plan.openingStatement;
  return {
    ...plan,
    openingStatement: opening,
    issues,
    fullResponseLetter: buildResponseLetterMarkdown(opening, issues),
    stage: "drafted",
    truncatedWarning: answer.truncated
      ? "阶段 2 回复信输出达到长度上限，个别末尾问题可能未生成完毕，可单卡点击「按语气重写」。"
      : "",
    safetyWarnings: letterNotes(issues),
  };
}

export interface ToneRequest {
  issue: RebuttalIssue;
  tone: ToneStrategy;
  hint?: string;
  manuscript?: string;
  notes?: string;
  tier?: ModelTier;
}

/** One issue's response rewritten in another tone; the issue keeps what the model did not give. */
export async function regenerateSingleRebuttalIssue(run: ReviewRun, request: ToneRequest): Promise<RebuttalIssue> {
  const { issue } = request;
  const system = fill(TONE_PROMPT, {
    tone: TONE_STRATEGIES[request.tone],
    extra: request.hint?.trim() ? `Author's extra requirement: ${request.hint.trim()}\n` : "",
  });
  const manuscript = request.manuscript ?? "";
  const context = manuscript ? excerptManuscript(manuscript, EXCERPT_BUDGET.issue).text : "未提供原文上下文";
  const user = [
    `[${issue.id}] ${issue.reviewer} | ${issue.severity}`,
    `Reviewer Quote: ${issue.originalQuote}`,
    `Core Concern: ${issue.reviewerConcern}`,
    `Current Response: ${issue.draftedResponse}`,
    `Author Notes: ${[issue.userNotes, request.notes ?? ""].filter((note) => note.trim()).join("\n") || "无"}`,
    "",
    "Manuscript Context:",
    context,
  ].join("\n");
  const answer = await streamCall(run, system, user, {
    tier: request.tier ?? "pro",
    temperature: 0.25,
    profile: "synthesis",
  });
  if (answer.truncated) throw new Error("单条回复重写输出被截断，已保留原内容，请重试");
  const value = parseJson(extractJsonBlock(answer.content));
  const looksLikeJson = /^\s*(?:```|\{)/.test(answer.content);
  if (looksLikeJson && !(isRecord(value) && text(value.draftedResponse)))
    throw new Error("模型返回格式异常，已保留原回复内容，请重试");
  const fields = isRecord(value) ? value : { draftedResponse: answer.content };
  const verified = verifiedDois(...issue.supportingCitations, issue.originalQuote, manuscript, request.notes ?? "");
  const rewritten: RebuttalIssue = {
    ...issue,
    strategy: text(fields.strategy) || issue.strategy,
    manuscriptAction: text(fields.manuscriptAction) || issue.manuscriptAction,
    beforeExcerpt: text(fields.beforeExcerpt) || issue.beforeExcerpt,
    afterExcerpt: text(fields.afterExcerpt) || issue.afterExcerpt,
    draftedResponse: text(fields.draftedResponse),
  };
  const reference = [issue.originalQuote, manuscript, request.notes ?? "", issue.userNotes].join("\n");
  const { text: response, removed } = stripUnverifiedDois(rewritten.draftedResponse, verified);
  const flags = scanRebuttalSafetyGates(response, reference);
  if (removed) flags.push(`已自动剥离 ${removed} 个未核验 DOI`);
  return { ...rewritten, draftedResponse: response, safetyFlags: flags };
}
