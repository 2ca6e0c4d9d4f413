// The review panel: three reviewers read the manuscript at the same time, then the rubric's chair decides. A reviewer
// that fails becomes a failed card that can be retried alone; a stop keeps the reviews already finished.

import { errorText } from "@/lib/errors";
import { extractJsonBlock } from "@/lib/modelReply";
import { isStopped } from "@/lib/modelCalls";
import { isRecord, parseJson } from "@/lib/values";
import type { ModelTier } from "@/native/chat";
import { fill, streamCall, type ReviewRun } from "./calls";
import { EXCERPT_BUDGET, excerptManuscript } from "./excerpt";
import CHAIR_PROMPT from "./prompts/chair.md?raw";
import REVIEWER_PROMPT from "./prompts/reviewer.md?raw";
import { rubricOf, type Persona, type Rubric, type RubricId } from "./rubrics";

export type Severity = "fatal" | "major" | "minor";
export type FindingCategory = "experiment" | "logic" | "writing" | "compliance" | "citation";

export interface Finding {
  severity: Severity;
  category: FindingCategory | null;
  issue: string;
  quote: string;
  section: string;
  fix: string;
}

export interface Assessment {
  reviewerName: string;
  roleTitle: string;
  score: string;
  confidence: string;
  summary: string;
  majorWeaknesses: string[];
  minorWeaknesses: string[];
  questions: string[];
  actionableFixes: string[];
  anchoredFindings: Finding[];
  failed: boolean;
  error: string | null;
}

export interface PanelResult {
  overallDecision: string;
  overallScore: string;
  metaSummary: string;
  reviewers: Assessment[];
  priorityChecklist: string[];
  truncatedWarning: string;
  rubric: RubricId;
  steeringFocus: string;
}

export interface PanelRequest {
  manuscript: string;
  venue?: string;
  rubric?: string;
  steeringFocus?: string;
  tier?: ModelTier;
  onPhase?: (phase: string) => void;
  /** Characters streamed by the three reviewers together. */
  onProgress?: (characters: number) => void;
  /** Each reviewer as soon as it has finished, so that a stop keeps it. */
  onReviewer?: (index: number, assessment: Assessment) => void;
}

const REVIEW_CALL = { temperature: 0.25, profile: "long_review" } as const;
const MAX_FINDINGS = 12;

const texts = (value: unknown): string[] =>
  Array.isArray(value) ? value.map((item) => (typeof item === "string" ? item.trim() : "")).filter(Boolean) : [];
const text = (value: unknown) =>
  typeof value === "string" ? value.trim() : typeof value === "number" ? String(value) : "";

function severityOf(value: unknown): Severity {
  const word = text(value).toLowerCase();
  if (["fatal", "critical", "致命"].includes(word)) return "fatal";
  if (["minor", "次要"].includes(word)) return "minor";
  return "major";
}

const CATEGORY_WORDS: [FindingCategory, string[]][] = [
  ["experiment", ["experiment", "实验", "数据", "证据"]],
  ["citation", ["citation", "引文", "文献"]],
  ["writing", ["writing", "写作", "表达", "行文"]],
  ["compliance", ["compliance", "规范", "风险", "合规"]],
  ["logic", ["logic", "逻辑", "方法", "创新"]],
];

function categoryOf(value: unknown): FindingCategory | null {
  const word = text(value).toLowerCase();
  return CATEGORY_WORDS.find(([, words]) => words.some((one) => word.includes(one)))?.[0] ?? null;
}

function findingsOf(value: unknown): Finding[] {
  if (!Array.isArray(value)) return [];
  return value
    .filter(isRecord)
    .filter((item) => text(item.issue))
    .slice(0, MAX_FINDINGS)
    .map((item) => ({
      severity: severityOf(item.severity),
      category: categoryOf(item.category),
      issue: text(item.issue),
      quote: text(item.quote),
      section: text(item.section),
      fix: text(item.fix),
    }));
}

const withDenominator = (value: string, fallback: string, denominator: string) =>
  !value ? fallback : value.includes("/") ? value : `${value}${denominator}`;

function failedAssessment(persona: Persona, summary: string, error: string): Assessment {
  return {
    reviewerName: persona.name,
    roleTitle: persona.role,
    score: "-",
    confidence: "-",
    summary,
    majorWeaknesses: [],
    minorWeaknesses: [],
    questions: [],
    actionableFixes: [],
    anchoredFindings: [],
    failed: true,
    error,
  };
}

const looksLikeAssessment = (value: Record<string, unknown>) =>
  ["summary", "score", "majorWeaknesses", "minorWeaknesses", "questions", "actionableFixes"].some(
    (key) => key in value,
  );

/** An assessment from a reviewer's reply, repairing a reply that was cut off. */
export function readAssessment(reply: string, persona: Persona): Assessment {
  let value = parseJson(extractJsonBlock(reply));
  if (isRecord(value) && Array.isArray(value.reviewers) && !looksLikeAssessment(value)) value = value.reviewers[0];
  if (!isRecord(value) || !looksLikeAssessment(value)) {
    const summary = reply.trim()
      ? `模型未按约定 JSON 返回，原始内容摘要：${reply.trim().slice(0, 320)}`
      : "模型返回为空，请点击「重试」重新生成该专家意见。";
    return failedAssessment(persona, summary, "评审结果 JSON 解析失败");
  }
  return {
    reviewerName: persona.name,
    roleTitle: persona.role,
    score: withDenominator(text(value.score), "6/10", "/10"),
    confidence: withDenominator(text(value.confidence), "4/5", "/5"),
    summary: text(value.summary),
    majorWeaknesses: texts(value.majorWeaknesses),
    minorWeaknesses: texts(value.minorWeaknesses),
    questions: texts(value.questions),
    actionableFixes: texts(value.actionableFixes),
    anchoredFindings: findingsOf(value.anchoredFindings),
    failed: false,
    error: null,
  };
}

function reviewerSystem(rubric: Rubric, persona: Persona, venue: string, focus: string) {
  return fill(REVIEWER_PROMPT, {
    name: persona.name,
    role: persona.role,
    label: rubric.label,
    venue,
    focus: persona.focus,
    steering: focus.trim() ? `Author Steering Focus (pay special attention to): ${focus.trim()}\n` : "",
  });
}

interface Review {
  assessment: Assessment;
  truncated: boolean;
}

async function review(
  run: ReviewRun,
  request: PanelRequest,
  persona: Persona,
  excerpt: string,
  onProgress: (characters: number) => void,
): Promise<Review> {
  const rubric = rubricOf(request.rubric);
  const venue = request.venue?.trim() || rubric.venue;
  const system = reviewerSystem(rubric, persona, venue, request.steeringFocus ?? "");
  const user = `Rubric: ${rubric.label}\nTarget Venue: ${venue}\n\nManuscript Content:\n${excerpt}`;
  try {
    const answer = await streamCall(run, system, user, { tier: request.tier ?? "pro", ...REVIEW_CALL, onProgress });
    return { assessment: readAssessment(answer.content, persona), truncated: answer.truncated };
  } catch (error) {
    if (isStopped(error)) throw error;
    const message = errorText(error);
    return {
      assessment: failedAssessment(persona, `该审稿人请求失败（${message}），可点击卡片右上角单独重试。`, message),
      truncated: false,
    };
  }
}

/** The mean of the reviewers' scores on a scale of ten, or "-" without any. */
export function averageScore(reviewers: Assessment[]): string {
  const scores = reviewers
    .filter((reviewer) => !reviewer.failed)
    .map((reviewer) => {
      const fraction = /(-?\d+(?:\.\d+)?)\s*\/\s*(\d+(?:\.\d+)?)/.exec(reviewer.score);
      if (fraction && Number(fraction[2]) > 0)
        return Math.min(10, Math.max(0, (Number(fraction[1]) / Number(fraction[2])) * 10));
      const first = /-?\d+(?:\.\d+)?/.exec(reviewer.score);
      if (!first) return null;
      const value = Number(first[0]);
      return value > 10 ? value / 10 : value;
    })
    .filter((score): score is number => score !== null);
  if (scores.length === 0) return "-";
  return `${(scores.reduce((sum, score) => sum + score, 0) / scores.length).toFixed(1)} / 10`;
}

function chairUser(reviewers: Assessment[]) {
  return reviewers
    .filter((reviewer) => !reviewer.failed)
    .map((reviewer) =>
      [
        `[${reviewer.reviewerName} - ${reviewer.roleTitle}] Score: ${reviewer.score} | Conf: ${reviewer.confidence}`,
        `Summary: ${reviewer.summary}`,
        `Major: ${reviewer.majorWeaknesses.join("; ")}`,
        `Questions: ${reviewer.questions.join("; ")}`,
      ].join("\n"),
    )
    .join("\n\n");
}

interface Verdict {
  decision: string;
  score: string;
  summary: string;
  checklist: string[];
  failed: boolean;
  truncated: boolean;
}

async function chair(
  run: ReviewRun,
  rubric: Rubric,
  venue: string,
  tier: ModelTier,
  reviewers: Assessment[],
): Promise<Verdict> {
  const system = fill(CHAIR_PROMPT, {
    chair: rubric.chair,
    venue,
    label: rubric.label,
    decisions: rubric.decisions.join(" | "),
  });
  try {
    const answer = await streamCall(run, system, chairUser(reviewers), {
      tier,
      temperature: 0.2,
      profile: "long_review",
    });
    const value = parseJson(extractJsonBlock(answer.content));
    if (!isRecord(value))
      return {
        decision: "",
        score: "",
        summary: answer.content.trim(),
        checklist: [],
        failed: true,
        truncated: answer.truncated,
      };
    const score = text(value.overallScore);
    return {
      decision: text(value.overallDecision),
      score: score && !score.includes("/") ? `${score} / 10` : score,
      summary: text(value.metaSummary),
      checklist: texts(value.priorityChecklist),
      failed: false,
      truncated: answer.truncated,
    };
  } catch (error) {
    if (isStopped(error)) throw error;
    return { decision: "", score: "", summary: "", checklist: [], failed: true, truncated: false };
  }
}

export async function runPeerReviewPanelAgentStreaming(run: ReviewRun, request: PanelRequest): Promise<PanelResult> {
  const rubric = rubricOf(request.rubric);
  const venue = request.venue?.trim() || rubric.venue;
  const excerpt = excerptManuscript(request.manuscript, EXCERPT_BUDGET.reviewers);
  const excerptNote = excerpt.cut
    ? `原文共 ${request.manuscript.length} 字，已结构化保留摘要/方法、关键表格/消融实验与结论共约 28,000 字送审。`
    : "";
  request.onPhase?.(`正在按「${rubric.label}」量表并发调度 3 位独立专家...`);
  const streamed = [0, 0, 0];
  const reviews = await Promise.all(
    rubric.reviewers.map(async (persona, index) => {
      const done = await review(run, request, persona, excerpt.text, (characters) => {
        streamed[index] = characters;
        request.onProgress?.(streamed[0]! + streamed[1]! + streamed[2]!);
      });
      request.onReviewer?.(index, done.assessment);
      return done;
    }),
  );
  const reviewers = reviews.map((one) => one.assessment);
  const succeeded = reviewers.filter((reviewer) => !reviewer.failed).length;
  const base = { reviewers, rubric: rubric.id, steeringFocus: request.steeringFocus ?? "" };
  if (succeeded === 0) {
    return {
      ...base,
      overallDecision: "评审失败（待重试）",
      overallScore: "-",
      metaSummary: "三位独立审稿人的模型请求均失败或解析异常，已保留失败卡片供单独重试。",
      priorityChecklist: [],
      truncatedWarning: excerptNote,
    };
  }
  request.onPhase?.(`已完成 ${succeeded}/3 位专家独立评审，${rubric.chair} 正在综合裁决...`);
  const verdict = await chair(run, rubric, venue, request.tier ?? "pro", reviewers);
  const average = averageScore(reviewers);
  const warnings = [
    excerptNote,
    succeeded < 3 ? `部分审稿人失败（成功 ${succeeded}/3），已保留已完成意见并支持单卡重试。` : "",
    verdict.failed ? `${rubric.chair} 综合裁决阶段异常，已自动按专家均分兜底汇总。` : "",
    reviews.some((one) => one.truncated) || verdict.truncated
      ? "模型输出长度达到上限，部分评审细节可能被截断（已尽量自动解析）。"
      : "",
  ];
  return {
    ...base,
    overallDecision: verdict.decision || rubric.fallbackDecision,
    overallScore: verdict.score || (average !== "-" ? average : "6.0 / 10"),
    metaSummary: verdict.summary || `已完成 ${succeeded}/3 位审稿专家的独立评审，请查看下方分角色评审卡片。`,
    priorityChecklist: verdict.checklist,
    truncatedWarning: warnings.filter(Boolean).join(" "),
  };
}

/** Runs one reviewer again; the panel's decision stays, its score follows the new average. */
export async function retrySingleReviewer(
  run: ReviewRun,
  request: PanelRequest,
  panel: PanelResult,
  index: number,
): Promise<PanelResult> {
  const rubric = rubricOf(panel.rubric);
  const excerpt = excerptManuscript(request.manuscript, EXCERPT_BUDGET.reviewers);
  const { assessment } = await review(
    run,
    { ...request, rubric: rubric.id },
    rubric.reviewers[index]!,
    excerpt.text,
    () => {},
  );
  const reviewers = panel.reviewers.map((reviewer, at) => (at === index ? assessment : reviewer));
  const average = averageScore(reviewers);
  return { ...panel, reviewers, overallScore: average !== "-" ? average : panel.overallScore };
}

export function panelOutcomeMessage(panel: PanelResult): string {
  const succeeded = panel.reviewers.filter((reviewer) => !reviewer.failed).length;
  return succeeded === 3
    ? `投前体检完成：${panel.overallDecision}（${panel.overallScore}）`
    : `已完成 ${succeeded}/3 位专家评审，失败卡片可单独重试`;
}

const bullets = (items: string[]) => items.map((item) => `- ${item}`).join("\n");

export function buildReviewReportMarkdown(panel: PanelResult, title?: string): string {
  const lines = [
    `# 多角色模拟审稿报告${title ? `（${title}）` : ""}`,
    "",
    `- **Area Chair 综合裁决**：${panel.overallDecision}`,
    `- **综合评分**：${panel.overallScore}`,
    "",
    "## Area Chair Meta-Review",
    "",
    panel.metaSummary,
  ];
  if (panel.truncatedWarning) lines.push("", `> 注意：${panel.truncatedWarning}`);
  if (panel.priorityChecklist.length) lines.push("", "## 投稿前高优先级修改清单", "", bullets(panel.priorityChecklist));
  for (const reviewer of panel.reviewers) {
    lines.push("", "---", "", `## ${reviewer.reviewerName}（${reviewer.roleTitle}）`, "");
    lines.push(`- **Score**: ${reviewer.score} | **Confidence**: ${reviewer.confidence}`, "", reviewer.summary);
    const parts: [string, string[]][] = [
      ["Major Weaknesses", reviewer.majorWeaknesses],
      ["Minor Weaknesses", reviewer.minorWeaknesses],
      ["Questions for Authors", reviewer.questions],
      ["可执行修改建议", reviewer.actionableFixes],
    ];
    for (const [heading, items] of parts) if (items.length) lines.push("", `### ${heading}`, "", bullets(items));
  }
  return `${lines.join("\n")}\n`;
}

/** The panel's reviews as reviewer comments for the rebuttal tab. */
export function panelToRebuttalText(panel: PanelResult): string {
  const numbered = (heading: string, items: string[]) =>
    items.length ? [`${heading}`, ...items.map((item, index) => `${index + 1}. ${item}`)] : [];
  return panel.reviewers
    .filter((reviewer) => !reviewer.failed)
    .map((reviewer) =>
      [
        `=== ${reviewer.reviewerName} (${reviewer.roleTitle}) ===`,
        ...numbered("Major Weaknesses:", reviewer.majorWeaknesses),
        ...numbered("Minor Weaknesses:", reviewer.minorWeaknesses),
        ...numbered("Questions:", reviewer.questions),
        ...numbered("Suggested Fixes:", reviewer.actionableFixes),
      ].join("\n"),
    )
    .join("\n\n");
}
