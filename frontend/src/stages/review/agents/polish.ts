// The polish agent: the manuscript's paragraphs go to the model in small batches, and come back as cards with a
// diff that the author accepts or rejects one by one. A paragraph the model skips or garbles fails alone.

import { extractJsonBlock } from "@/lib/modelReply";
import { errorText } from "@/lib/errors";
import { isStopped } from "@/lib/modelCalls";
import { isRecord, parseJson } from "@/lib/values";
import type { ModelTier } from "@/native/chat";
import { fill, streamCall, type ReviewRun } from "./calls";
import { changeRatioOf, computePolishRevisionWarnings, diffTokensOf, type DiffToken } from "./diff";
import { extractStructuredParagraphsFromText, type Paragraph } from "./manuscript";
import { polishMode, type PolishMode } from "./modes";
import BATCH_PROMPT from "./prompts/polish-batch.md?raw";
import SINGLE_PROMPT from "./prompts/polish-single.md?raw";
import REPOLISH_PROMPT from "./prompts/repolish.md?raw";

export type CardStatus = "pending" | "accepted" | "rejected";
export type CardClass = "failed" | "locked" | "unchanged" | "accepted" | "rejected" | "pending";

export interface PolishCard {
  id: string;
  paragraphId: string;
  pIndex: number;
  sectionId: string;
  sectionTitle: string;
  role: string;
  inTable: boolean;
  original: string;
  revised: string;
  reason: string;
  diffTokens: DiffToken[];
  status: CardStatus;
  failed: boolean;
  unchanged: boolean;
  locked: boolean;
  lockReason: string | null;
  changeRatio: number;
  warnings: string[];
}

export interface PolishOptions {
  sourceText: string;
  paragraphs?: Paragraph[];
  selectedSectionIds?: string[];
  protectNonProse?: boolean;
  protectTables?: boolean;
  mode: string;
  tier?: ModelTier;
  customInstruction?: string;
  concurrency?: number;
  onProgress?: (message: string) => void;
  onCards?: (cards: PolishCard[]) => void;
}

const BATCH_CHARACTERS = 650;
const BATCH_PARAGRAPHS = 5;
const CALL = { temperature: 0.25, profile: "synthesis" } as const;

export function cardClass(card: PolishCard): CardClass {
  if (card.failed) return "failed";
  if (card.locked) return "locked";
  if (card.unchanged || card.original.trim() === card.revised.trim()) return "unchanged";
  return card.status;
}

interface Outcome {
  revised: string;
  reason: string;
  failed?: boolean;
  unchanged?: boolean;
  locked?: boolean;
}

function buildCard(paragraph: Paragraph, position: number, outcome: Outcome, mode: PolishMode): PolishCard {
  const quiet = outcome.failed || outcome.locked || outcome.unchanged;
  const revised = quiet ? paragraph.text : outcome.revised;
  const diffTokens = quiet ? [{ value: paragraph.text }] : diffTokensOf(paragraph.text, revised);
  return {
    id: `polish_${position}_${paragraph.id}`,
    paragraphId: paragraph.id,
    pIndex: paragraph.pIndex,
    sectionId: paragraph.sectionId,
    sectionTitle: paragraph.sectionTitle,
    role: paragraph.role,
    inTable: !!paragraph.inTable,
    original: paragraph.text,
    revised,
    reason: outcome.reason,
    diffTokens,
    status: outcome.locked || outcome.unchanged ? "accepted" : "pending",
    failed: !!outcome.failed,
    unchanged: !!outcome.unchanged,
    locked: !!outcome.locked,
    lockReason: outcome.locked ? paragraph.lockReason : null,
    changeRatio: quiet ? 0 : changeRatioOf(paragraph.text, revised, diffTokens),
    warnings: quiet ? [] : computePolishRevisionWarnings(paragraph.text, revised, mode.id),
  };
}

function lockedWhy(paragraph: Paragraph, protectNonProse: boolean, protectTables: boolean): string | null {
  if (protectTables && paragraph.inTable) return "表格单元格";
  if (protectNonProse && paragraph.lockedByDefault) return paragraph.lockReason || "非正文元素";
  return null;
}

/** Consecutive paragraphs of at most 650 characters and 5 paragraphs; a batch always takes its first one. */
export function batchParagraphs(paragraphs: Paragraph[]): Paragraph[][] {
  const batches: Paragraph[][] = [];
  let batch: Paragraph[] = [];
  let characters = 0;
  for (const paragraph of paragraphs) {
    const full = batch.length >= BATCH_PARAGRAPHS || characters + paragraph.text.length > BATCH_CHARACTERS;
    if (batch.length && full) {
      batches.push(batch);
      [batch, characters] = [[], 0];
    }
    batch.push(paragraph);
    characters += paragraph.text.length;
  }
  if (batch.length) batches.push(batch);
  return batches;
}

const isHeading = (paragraph: Paragraph) => paragraph.role === "heading" || paragraph.role === "title";

function roleTag(paragraph: Paragraph): string {
  if (isHeading(paragraph)) return "(标题) ";
  if (paragraph.role === "caption") return "(题注) ";
  if (paragraph.role === "table_cell" || paragraph.inTable) return "(表格) ";
  return "";
}

const extraRequirement = (label: string, custom?: string) => (custom?.trim() ? `${label}: ${custom.trim()}\n` : "");

function batchSystem(mode: PolishMode, custom?: string) {
  return fill(BATCH_PROMPT, {
    label: mode.label,
    badge: mode.badge,
    instruction: mode.instruction,
    extra: extraRequirement("Additional author requirement", custom),
    conciseRule:
      mode.id === "concise" ? " In this mode, tighten the wording but keep every claim, metric and caveat." : "",
    headingRule:
      mode.id === "zh_to_en" ? " In this mode, translate headings into English and keep their numbering." : "",
  });
}

/** Removes what the model added around a revision: its id, role tag, thinking, fences and Markdown the source lacks. */
export function cleanRevision(text: string, source: string): string {
  let out = text
    .replace(/<think>[\s\S]*?(?:<\/think>|$)/g, "")
    .replace(/```[a-z]*\n?|```/gi, "")
    .trim()
    .replace(/^\[P\d+\]\s*/i, "")
    .replace(/^\((?:标题|题注|表格)\)\s*/, "");
  const unlessSource = (mark: RegExp, pattern: RegExp, by = "") => {
    if (!mark.test(source)) out = out.replace(pattern, by);
  };
  unlessSource(/\*\*/, /\*\*(.+?)\*\*/g, "$1");
  unlessSource(/__/, /__(.+?)__/g, "$1");
  unlessSource(/^#/m, /^#{1,6}\s+/gm);
  unlessSource(/`/, /`/g);
  unlessSource(/\*/, /\*/g);
  unlessSource(/^- /m, /^- /gm);
  return out.trim();
}

const normaliseId = (id: unknown) => {
  const text = String(id ?? "")
    .replace(/[[\]\s]/g, "")
    .toUpperCase();
  return /^\d+$/.test(text) ? `P${text}` : text;
};

/** The items of a batch reply: strict JSON first, then JSON with raw line breaks and trailing commas, then salvage. */
export function readBatchItems(reply: string): Record<string, unknown>[] | null {
  const block = extractJsonBlock(reply, false);
  const loose = block
    .replace(/,\s*([}\]])/g, "$1")
    .replace(/"(?:[^"\\]|\\.)*"/gs, (text) => text.replace(/\n/g, "\\n"));
  for (const candidate of [block, loose]) {
    const value = parseJson(candidate);
    const items = Array.isArray(value) ? value : isRecord(value) ? value.items : undefined;
    if (Array.isArray(items)) return items.filter(isRecord);
  }
  return salvageObjects(reply, /"items"\s*:\s*\[/);
}

/** Every complete object after the opening of an array whose end was cut off. */
export function salvageObjects(reply: string, opening: RegExp): Record<string, unknown>[] | null {
  const start = reply.search(opening);
  if (start < 0) return null;
  const found: Record<string, unknown>[] = [];
  const text = reply.slice(start);
  let depth = 0;
  let from = -1;
  let inString = false;
  for (let at = text.indexOf("[") + 1; at < text.length; at++) {
    const character = text[at]!;
    if (inString && character === "\\") at++;
    else if (character === '"') inString = !inString;
    else if (inString) continue;
    else if (character === "{" && depth++ === 0) from = at;
    else if (character === "}" && --depth === 0) {
      const value = parseJson(text.slice(from, at + 1));
      if (isRecord(value)) found.push(value);
    } else if (character === "]" && depth === 0) break;
  }
  return found.length ? found : null;
}

function outcomeOfItem(item: Record<string, unknown>, paragraph: Paragraph): Outcome {
  const reason = typeof item.reason === "string" && item.reason.trim() ? item.reason.trim() : "";
  const keep = () => ({
    revised: paragraph.text,
    reason: reason || (isHeading(paragraph) ? "标题保持原样" : "表达已规范，保持原文"),
    unchanged: true,
  });
  if (item.unchanged === true || typeof item.revised !== "string") return keep();
  const revised = cleanRevision(item.revised, paragraph.text);
  if (!revised || revised === paragraph.text) return keep();
  return { revised, reason: reason || "学术表达优化" };
}

/** Matches reply items to the batch by P-number or paragraph id, or by position when none matches and counts agree. */
function matchItems(items: Record<string, unknown>[], batch: Paragraph[]): Map<Paragraph, Outcome> {
  const byId = new Map<string, Paragraph>();
  batch.forEach((paragraph, index) => {
    byId.set(`P${index + 1}`, paragraph);
    byId.set(paragraph.id.toUpperCase(), paragraph);
  });
  const matched = new Map<Paragraph, Outcome>();
  for (const item of items) {
    const paragraph = byId.get(normaliseId(item.id));
    if (paragraph && !matched.has(paragraph)) matched.set(paragraph, outcomeOfItem(item, paragraph));
  }
  if (matched.size === 0 && items.length === batch.length)
    items.forEach((item, index) => matched.set(batch[index]!, outcomeOfItem(item, batch[index]!)));
  return matched;
}

const looksLikeJson = (text: string) => /^\s*(?:```|[{[])/.test(text) || /"(?:items|revised|id)"\s*:/.test(text);

interface Context {
  run: ReviewRun;
  mode: PolishMode;
  tier: ModelTier;
  custom?: string;
  onStream: (characters: number) => void;
}

async function polishBatch(context: Context, batch: Paragraph[], split: boolean): Promise<Map<Paragraph, Outcome>> {
  const user = batch.map((paragraph, index) => `[P${index + 1}] ${roleTag(paragraph)}${paragraph.text}`).join("\n\n");
  const answer = await streamCall(context.run, batchSystem(context.mode, context.custom), user, {
    tier: context.tier,
    ...CALL,
    onProgress: context.onStream,
  });
  const items = readBatchItems(answer.content);
  const outcomes = items ? matchItems(items, batch) : new Map<Paragraph, Outcome>();
  if (!items && batch.length === 1 && answer.content.trim() && !looksLikeJson(answer.content)) {
    const revised = cleanRevision(answer.content, batch[0]!.text);
    outcomes.set(
      batch[0]!,
      revised === batch[0]!.text ? outcomeOfItem({ unchanged: true }, batch[0]!) : { revised, reason: "学术表达优化" },
    );
  }
  await coverMissing(
    context,
    batch.filter((paragraph) => !outcomes.has(paragraph)),
    split,
    outcomes,
  );
  return outcomes;
}

async function coverMissing(context: Context, missing: Paragraph[], split: boolean, outcomes: Map<Paragraph, Outcome>) {
  if (missing.length > 1 && split) {
    const half = Math.ceil(missing.length / 2);
    for (const part of [missing.slice(0, half), missing.slice(half)]) {
      const covered = await guarded(part, () => polishBatch(context, part, part.length > 2));
      for (const [paragraph, outcome] of covered) outcomes.set(paragraph, outcome);
    }
    return;
  }
  for (const paragraph of missing) {
    outcomes.set(paragraph, missing.length === 1 ? await polishAlone(context, paragraph) : missingOutcome(paragraph));
  }
}

const missingOutcome = (paragraph: Paragraph): Outcome => ({
  revised: paragraph.text,
  reason: "本段未返回结果，已保留原文（可点击「重试」）",
  failed: true,
});

/** Runs the work; a failure other than a stop marks every paragraph of the part failed with its message. */
async function guarded(part: Paragraph[], work: () => Promise<Map<Paragraph, Outcome>>) {
  try {
    return await work();
  } catch (error) {
    if (isStopped(error)) throw error;
    const reason = `润色失败: ${errorText(error)}`;
    return new Map(part.map((paragraph) => [paragraph, { revised: paragraph.text, reason, failed: true }]));
  }
}

async function polishAlone(context: Context, paragraph: Paragraph): Promise<Outcome> {
  const { mode } = context;
  const system = fill(SINGLE_PROMPT, {
    label: mode.label,
    badge: mode.badge,
    instruction: mode.instruction,
    extra: context.custom?.trim() ? `额外要求：${context.custom.trim()}\n` : "",
    headingNote: isHeading(paragraph) ? "这是一个标题：标题已清晰时原样返回，并保留其编号。\n" : "",
  });
  const answer = await streamCall(context.run, system, paragraph.text, { tier: context.tier, ...CALL });
  const revised = cleanRevision(answer.content, paragraph.text);
  if (!revised || answer.truncated)
    return {
      revised: paragraph.text,
      reason: "模型返回为空或被截断，已保留原文（可点击「重试」或直接手动编辑）",
      failed: true,
    };
  if (revised === paragraph.text) return { revised, reason: "保持原文", unchanged: true };
  return { revised, reason: `${mode.label}（兜底精修）` };
}

function selectParagraphs(options: PolishOptions): Paragraph[] {
  const paragraphs = options.paragraphs?.length
    ? options.paragraphs
    : extractStructuredParagraphsFromText(options.sourceText).paragraphs;
  const selected = options.selectedSectionIds?.length ? new Set(options.selectedSectionIds) : null;
  return selected ? paragraphs.filter((paragraph) => selected.has(paragraph.sectionId)) : paragraphs;
}

export async function runPolishAgentStreaming(run: ReviewRun, options: PolishOptions) {
  const mode = polishMode(options.mode);
  const paragraphs = selectParagraphs(options);
  if (paragraphs.length === 0) return { polishedFullText: options.sourceText, cards: [] as PolishCard[] };

  const outcomes = new Map<Paragraph, Outcome>();
  const toPolish: Paragraph[] = [];
  for (const paragraph of paragraphs) {
    const why = lockedWhy(paragraph, options.protectNonProse ?? true, options.protectTables ?? false);
    if (why) outcomes.set(paragraph, { revised: paragraph.text, reason: `已自动保护（${why}）`, locked: true });
    else toPolish.push(paragraph);
  }
  const cardsNow = () =>
    paragraphs.flatMap((paragraph, position) => {
      const outcome = outcomes.get(paragraph);
      return outcome ? [buildCard(paragraph, position, outcome, mode)] : [];
    });

  const batches = batchParagraphs(toPolish);
  const workers = Math.max(1, Math.min(options.concurrency ?? 2, batches.length));
  const report = options.onProgress ?? (() => {});
  report(`已按自然段切分为 ${batches.length} 批（共 ${toPolish.length} 段，${workers} 路并行精修）...`);
  let doneBatches = 0;
  let doneParagraphs = 0;
  let failedParagraphs = 0;
  const context: Context = {
    run,
    mode,
    tier: options.tier ?? "pro",
    custom: options.customInstruction,
    onStream: () =>
      report(`正在并行精修（已完成 ${doneBatches}/${batches.length} 批 · ${doneParagraphs}/${toPolish.length} 段）...`),
  };
  options.onCards?.(cardsNow());

  let next = 0;
  const worker = async () => {
    while (next < batches.length) {
      const batch = batches[next++]!;
      const covered = await guarded(batch, () => polishBatch(context, batch, true));
      for (const [paragraph, outcome] of covered) outcomes.set(paragraph, outcome);
      doneBatches++;
      doneParagraphs += batch.length;
      failedParagraphs += batch.filter((paragraph) => outcomes.get(paragraph)?.failed).length;
      const failures = failedParagraphs ? ` · ${failedParagraphs} 段失败` : "";
      options.onCards?.(cardsNow());
      report(`已完成 ${doneBatches}/${batches.length} 批（${doneParagraphs}/${toPolish.length} 段${failures}）`);
    }
  };
  await Promise.all(Array.from({ length: workers }, worker));
  const cards = cardsNow();
  return { polishedFullText: assemblePolishFullText(paragraphs, cards), cards };
}

/** The polished manuscript: accepted revisions, and pending ones too under the policy "accept". */
export function assemblePolishFullText(
  paragraphs: Paragraph[],
  cards: PolishCard[],
  pending: "accept" | "keep_original" = "keep_original",
): string {
  const byParagraph = new Map(cards.map((card) => [card.paragraphId, card]));
  return paragraphs
    .map((paragraph) => {
      const card = byParagraph.get(paragraph.id);
      if (!card) return paragraph.text;
      const kind = cardClass(card);
      if (kind === "accepted" || (kind === "pending" && pending === "accept")) return card.revised;
      return card.original;
    })
    .join("\n\n");
}

export async function repolishSingleCard(
  run: ReviewRun,
  request: { original: string; mode: string; tier?: ModelTier; customInstruction?: string },
) {
  const mode = polishMode(request.mode);
  const system = fill(REPOLISH_PROMPT, {
    label: mode.label,
    badge: mode.badge,
    instruction: mode.instruction,
    extra: extraRequirement("Additional user requirement", request.customInstruction),
  });
  const answer = await streamCall(run, system, request.original, { tier: request.tier ?? "pro", ...CALL });
  if (answer.truncated) throw new Error("单段重写输出被截断，已保留原结果，请重试或缩短该段落");
  const value = parseJson(extractJsonBlock(answer.content));
  let revised: string;
  let reason = "学术表达优化";
  if (isRecord(value) && typeof value.revised === "string") {
    revised = cleanRevision(value.revised, request.original);
    if (typeof value.reason === "string" && value.reason.trim()) reason = value.reason.trim().slice(0, 20);
  } else if (looksLikeJson(answer.content)) {
    throw new Error("模型返回格式异常，请稍后重试或切换模型档位");
  } else {
    revised = cleanRevision(answer.content, request.original);
  }
  const diffTokens = diffTokensOf(request.original, revised);
  return {
    revised,
    reason,
    diffTokens,
    changeRatio: changeRatioOf(request.original, revised, diffTokens),
    warnings: computePolishRevisionWarnings(request.original, revised, mode.id),
  };
}
