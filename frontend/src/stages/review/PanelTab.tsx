// The pre-submission check: the offline lint at once, then a panel of three reviewers and the rubric's chair.

import { ArrowRight, ClipboardCheck, FileDown, RotateCcw } from "lucide-react";
import { useMemo } from "react";
import type { ResearchProject } from "@/native/projects";
import { saveAs } from "@/native/plugins";
import {
  Badge,
  Banner,
  Button,
  EmptyState,
  IconButton,
  Input,
  Markdown,
  SectionLabel,
  Select,
  Textarea,
  attempt,
  toast,
} from "@/ui";
import { runOfflinePreflightLint } from "./agents/lint";
import {
  buildReviewReportMarkdown,
  panelOutcomeMessage,
  panelToRebuttalText,
  retrySingleReviewer,
  runPeerReviewPanelAgentStreaming,
  type Assessment,
  type PanelResult,
} from "./agents/panel";
import { RUBRICS, rubricOf, type RubricId } from "./agents/rubrics";
import type { TabProps } from "./ReviewStage";
import type { ReviewState } from "./session";
import { RunButton } from "./RunButton";
import { useAgentRun } from "./useAgentRun";

const SEVERITY_TONES = { fatal: "danger", major: "warning", minor: "neutral" } as const;

type PanelProps = TabProps & { project: ResearchProject };
type AgentRun = ReturnType<typeof useAgentRun>;
type SetReview = (change: Partial<ReviewState["review"]>) => void;

export function PanelTab({ state, update, onBusy, project }: PanelProps) {
  const { review, manuscript } = state;
  const agent = useAgentRun();
  const rubric = rubricOf(review.rubric);
  const lint = useMemo(() => runOfflinePreflightLint(manuscript.paragraphs), [manuscript.paragraphs]);
  const setReview: SetReview = (change) =>
    update((current) => ({ ...current, review: { ...current.review, ...change } }));
  const actions = usePanelActions(state, update, onBusy, project, agent, setReview);
  return (
    <div className="flex min-h-0 flex-1 flex-col">
      <PanelSettings state={state} agent={agent} setReview={setReview} onRun={actions.run} />
      <div className="min-h-0 flex-1 space-y-3 overflow-y-auto p-3">
        {lint.length > 0 && <LintFindings lint={lint} />}
        {review.result ? (
          <PanelView
            result={review.result}
            busy={agent.busy}
            onRetry={actions.retry}
            onExport={actions.exportReport}
            onHandOff={actions.handOff}
          />
        ) : (
          <EmptyState
            title="三位独立专家 + 综合裁决"
            description={`按「${rubric.label}」量表并发评审，给出评分、裁决与投稿前修改清单。`}
          />
        )}
      </div>
    </div>
  );
}

/** What the tab does: run the panel, retry one reviewer, export the report, hand the reviews to the rebuttal. */
function usePanelActions(
  state: ReviewState,
  update: TabProps["update"],
  onBusy: TabProps["onBusy"],
  project: ResearchProject,
  agent: AgentRun,
  setReview: SetReview,
) {
  const { review, manuscript, tier } = state;
  const rubric = rubricOf(review.rubric);
  const request = {
    manuscript: manuscript.text,
    venue: review.venue,
    rubric: review.rubric,
    steeringFocus: review.focus,
    tier,
  };

  const run = () =>
    agent.start("投前体检失败", async (agentRun) => {
      onBusy(true);
      const partial: (Assessment | null)[] = [null, null, null];
      try {
        const result = await runPeerReviewPanelAgentStreaming(agentRun, {
          ...request,
          onPhase: agent.setPhase,
          onProgress: (characters) => agent.setPhase(`专家评审中（已生成 ${characters} 字）...`),
          onReviewer: (index, assessment) => {
            partial[index] = assessment;
          },
        });
        setReview({ result });
        toast.success(panelOutcomeMessage(result));
      } catch (error) {
        // The reviews that finished before a stop stay on the page.
        const finished = partial.filter((one): one is Assessment => one !== null);
        if (finished.length) setReview({ result: stoppedPanel(finished, rubric.id, review.focus) });
        throw error;
      } finally {
        onBusy(false);
      }
    });

  const retry = (result: PanelResult, index: number) =>
    agent.start("重试失败", async (agentRun) =>
      setReview({ result: await retrySingleReviewer(agentRun, request, result, index) }),
    );

  const exportReport = (result: PanelResult) =>
    attempt("导出审稿报告失败", async () => {
      const path = await saveAs(
        "导出审稿报告 (.md)",
        "review_report.md",
        buildReviewReportMarkdown(result, project.name),
      );
      if (path) toast.success(`已导出审稿报告：${path}`);
    });

  const handOff = (result: PanelResult) =>
    update((current) => ({
      ...current,
      activeTab: "rebuttal",
      rebuttal: { ...current.rebuttal, comments: panelToRebuttalText(result) },
    }));

  return { run, retry, exportReport, handOff };
}

/** The panel as far as it got before a stop: the reviews that finished, and no decision. */
function stoppedPanel(finished: Assessment[], rubric: RubricId, steeringFocus: string): PanelResult {
  return {
    overallDecision: "已停止",
    overallScore: "-",
    metaSummary: `已停止生成：保留已完成的 ${finished.length}/3 位专家意见。`,
    reviewers: finished,
    priorityChecklist: [],
    truncatedWarning: "",
    rubric,
    steeringFocus,
  };
}

interface PanelSettingsProps {
  state: ReviewState;
  agent: AgentRun;
  setReview: SetReview;
  onRun: () => void;
}

/** The rubric, the target venue and the focus of the review, and the button that starts it. */
function PanelSettings({ state, agent, setReview, onRun }: PanelSettingsProps) {
  const { review, manuscript } = state;
  const rubric = rubricOf(review.rubric);
  return (
    <div className="grid grid-cols-[auto_1fr] items-center gap-2 border-b p-3 text-sm">
      <span className="text-muted">评审量表</span>
      <Select
        label="评审量表"
        value={review.rubric}
        onChange={(rubricId: RubricId) => setReview({ rubric: rubricId })}
        options={RUBRICS.map((one) => ({ value: one.id, label: one.label, description: one.short }))}
      />
      <span className="text-muted">目标载体</span>
      <Input
        aria-label="目标载体"
        placeholder={rubric.venue}
        value={review.venue}
        onChange={(event) => setReview({ venue: event.target.value })}
      />
      <span className="text-muted">关注重点</span>
      <Textarea
        aria-label="关注重点"
        rows={1}
        placeholder="可选：请重点审查消融实验与基线公平性"
        value={review.focus}
        onChange={(event) => setReview({ focus: event.target.value })}
      />
      <span />
      <div className="flex items-center gap-2">
        <RunButton
          busy={agent.busy}
          icon={ClipboardCheck}
          disabled={!manuscript.text.trim()}
          onRun={onRun}
          onStop={agent.stop}
        >
          开始模拟审稿
        </RunButton>
        {agent.busy && <span className="truncate text-xs text-muted">{agent.phase}</span>}
      </div>
    </div>
  );
}

/** What the offline lint found, before any model is asked. */
function LintFindings({ lint }: { lint: ReturnType<typeof runOfflinePreflightLint> }) {
  return (
    <section aria-label="离线体检" className="rounded-lg border bg-surface p-3">
      <SectionLabel>离线体检 · {lint.length} 项</SectionLabel>
      <ul className="mt-1 space-y-1 text-xs">
        {lint.map((finding) => (
          <li key={finding.id} className="flex gap-2">
            <Badge tone={finding.severity === "warn" ? "warning" : "neutral"}>
              {finding.severity === "warn" ? "警告" : "提示"}
            </Badge>
            <span className="min-w-0 flex-1">
              {finding.message}
              <span className="block truncate text-faint">{finding.excerpt}</span>
            </span>
          </li>
        ))}
      </ul>
    </section>
  );
}

interface PanelViewProps {
  result: PanelResult;
  busy: boolean;
  onRetry: (result: PanelResult, index: number) => void;
  onExport: (result: PanelResult) => void;
  onHandOff: (result: PanelResult) => void;
}

function PanelView({ result, busy, onRetry, onExport, onHandOff }: PanelViewProps) {
  const chair = rubricOf(result.rubric).chair;
  return (
    <>
      <section aria-label="综合裁决" className="rounded-lg border bg-surface p-3">
        <div className="flex items-center gap-2">
          <span className="font-serif text-2xl tabular-nums">{result.overallScore}</span>
          <Badge tone="accent">{result.overallDecision}</Badge>
          <span className="text-xs text-faint">{chair}</span>
          <div className="flex-1" />
          <IconButton icon={FileDown} size="sm" label="导出审稿报告" onClick={() => onExport(result)} />
          <Button size="sm" icon={ArrowRight} onClick={() => onHandOff(result)}>
            转入返修回稿
          </Button>
        </div>
        <Markdown className="mt-2 text-sm" text={result.metaSummary} />
        {result.priorityChecklist.length > 0 && (
          <ul className="mt-2 space-y-0.5 text-sm">
            {result.priorityChecklist.map((item) => (
              <li key={item}>{item}</li>
            ))}
          </ul>
        )}
        {result.truncatedWarning && (
          <Banner tone="warning" className="mt-2">
            {result.truncatedWarning}
          </Banner>
        )}
      </section>
      {result.reviewers.map((reviewer, index) => (
        <article
          key={reviewer.reviewerName}
          aria-label={reviewer.reviewerName}
          className="rounded-lg border bg-surface p-3"
        >
          <header className="flex items-center gap-2 text-sm">
            <span className="font-medium">{reviewer.reviewerName}</span>
            <span className="min-w-0 flex-1 truncate text-xs text-faint">{reviewer.roleTitle}</span>
            {reviewer.failed ? (
              <Badge tone="danger">失败</Badge>
            ) : (
              <Badge>
                {reviewer.score} · 置信 {reviewer.confidence}
              </Badge>
            )}
            {reviewer.failed && (
              <IconButton
                icon={RotateCcw}
                size="sm"
                label="重试"
                disabled={busy}
                onClick={() => onRetry(result, index)}
              />
            )}
          </header>
          <p className="mt-1.5 text-sm leading-relaxed">{reviewer.summary}</p>
          {reviewer.majorWeaknesses.length > 0 && (
            <ul className="mt-1.5 list-disc space-y-0.5 pl-5 text-sm">
              {reviewer.majorWeaknesses.map((item) => (
                <li key={item}>{item}</li>
              ))}
            </ul>
          )}
          {reviewer.anchoredFindings.map((finding) => (
            <div key={finding.issue} className="mt-1.5 flex gap-2 text-xs">
              <Badge tone={SEVERITY_TONES[finding.severity]}>{finding.severity}</Badge>
              <span className="min-w-0 flex-1">
                {finding.issue}
                {finding.quote && <q className="block text-faint">{finding.quote}</q>}
              </span>
            </div>
          ))}
        </article>
      ))}
    </>
  );
}
