// The rebuttal tab: reviewers' comments in, atomic issues with their triage and tone out, then the response letter.

import { FileDown, FileUp, MessagesSquare, Wand2 } from "lucide-react";
import { useEffect, useState } from "react";
import { errorText } from "@/lib/errors";
import { listPapers, type LibraryPaper } from "@/native/library";
import type { ResearchProject } from "@/native/projects";
import { saveAs } from "@/native/plugins";
import {
  Badge,
  Banner,
  Button,
  EmptyState,
  Markdown,
  Menu,
  SectionLabel,
  Switch,
  Textarea,
  attempt,
  toast,
} from "@/ui";
import { buildResponseLetterLatex, buildResponseLetterMarkdown } from "./agents/letters";
import {
  TIER_LABELS,
  draftRebuttalResponsesFromPlan,
  rebuttalOutcomeMessage,
  regenerateSingleRebuttalIssue,
  runRebuttalAgentStreaming,
  type RebuttalIssue,
  type RebuttalResult,
  type ToneStrategy,
} from "./agents/rebuttal";
import { openCommentsFile } from "./manuscript";
import type { TabProps } from "./ReviewStage";
import type { ReviewState } from "./session";
import { RunButton } from "./RunButton";
import { useAgentRun } from "./useAgentRun";

const TIER_TONES = { must_do: "danger", optional: "warning", explain_only: "success" } as const;
const STANCES = { constructive: "建设性", skeptical: "质疑", critical: "批评" } as const;
const TONES: { value: ToneStrategy; label: string }[] = [
  { value: "agree_revise", label: "认同并修改" },
  { value: "clarify_politely", label: "礼貌澄清" },
  { value: "firm_rebuttal", label: "坚定申辩" },
];

type RebuttalProps = TabProps & { project: ResearchProject };
type AgentRun = ReturnType<typeof useAgentRun>;
type SetRebuttal = (change: Partial<ReviewState["rebuttal"]>) => void;

export function RebuttalTab({ state, update, onBusy, project }: RebuttalProps) {
  const { rebuttal } = state;
  const agent = useAgentRun();
  const setRebuttal: SetRebuttal = (change) =>
    update((current) => ({ ...current, rebuttal: { ...current.rebuttal, ...change } }));
  const actions = useRebuttalActions(state, onBusy, project, agent, setRebuttal);
  return (
    <div className="flex min-h-0 flex-1 flex-col">
      <CommentsForm rebuttal={rebuttal} agent={agent} setRebuttal={setRebuttal} actions={actions} />
      <ResultView result={rebuttal.result} busy={agent.busy} actions={actions} />
    </div>
  );
}

/** The library papers assigned to the project, which the agent may cite as supporting references. */
function useProjectPapers(project: ResearchProject) {
  const [papers, setPapers] = useState<LibraryPaper[]>([]);
  useEffect(() => {
    const assigned = new Set(project.assignedPaperIds);
    listPapers()
      .then((all) => setPapers(all.filter((paper) => assigned.has(paper.id))))
      .catch(() => setPapers([]));
  }, [project.assignedPaperIds]);
  return papers;
}

/** What the tab does: import comments, split and answer them, rewrite one answer, export the letter. */
function useRebuttalActions(
  state: ReviewState,
  onBusy: TabProps["onBusy"],
  project: ResearchProject,
  agent: AgentRun,
  setRebuttal: SetRebuttal,
) {
  const { rebuttal, manuscript, tier } = state;
  const papers = useProjectPapers(project);
  const setResult = (result: RebuttalResult) => setRebuttal({ result });
  const shared = {
    comments: rebuttal.comments,
    manuscript: manuscript.text,
    notes: rebuttal.notes,
    libraryPapers: papers,
    tier,
  };

  const run = () => {
    if (!rebuttal.comments.trim()) return toast.info("请先粘贴或导入审稿人意见");
    void agent.start("回复生成失败", async (agentRun) => {
      onBusy(true);
      try {
        const result = await runRebuttalAgentStreaming(agentRun, {
          ...shared,
          fetchSupportingRefs: rebuttal.fetchRefs,
          planOnly: rebuttal.twoStage,
          onPhase: agent.setPhase,
          onProgress: (characters) => agent.setPhase(`正在生成（已生成 ${characters} 字）...`),
        });
        setResult(result);
        toast.success(rebuttalOutcomeMessage(result));
      } finally {
        onBusy(false);
      }
    });
  };

  const draft = (plan: RebuttalResult) =>
    agent.start("回复信起草失败", async (agentRun) => {
      onBusy(true);
      try {
        const result = await draftRebuttalResponsesFromPlan(agentRun, { ...shared, plan, onPhase: agent.setPhase });
        setResult(result);
        toast.success(rebuttalOutcomeMessage(result));
      } finally {
        onBusy(false);
      }
    });

  const editIssue = (result: RebuttalResult, id: string, change: Partial<RebuttalIssue>) => {
    const issues = result.issues.map((issue) => (issue.id === id ? { ...issue, ...change } : issue));
    const letter = result.stage === "drafted" ? buildResponseLetterMarkdown(result.openingStatement, issues) : "";
    setResult({ ...result, issues, fullResponseLetter: letter });
  };

  const rewrite = (result: RebuttalResult, issue: RebuttalIssue, tone: ToneStrategy) =>
    agent.start("按语气重写失败", async (agentRun) => {
      try {
        const again = await regenerateSingleRebuttalIssue(agentRun, {
          issue,
          tone,
          manuscript: manuscript.text,
          notes: rebuttal.notes,
          tier,
        });
        editIssue(result, issue.id, again);
      } catch (error) {
        toast.error(errorText(error));
      }
    });

  return { run, draft, editIssue, rewrite, ...letterFiles(setRebuttal) };
}

/** Reading the reviewers' comments from a file, and saving the letter as Markdown or LaTeX. */
function letterFiles(setRebuttal: SetRebuttal) {
  const importComments = () =>
    attempt("导入审稿意见失败", async () => {
      const file = await openCommentsFile();
      if (file) {
        setRebuttal({ comments: file.text });
        toast.success(`已导入审稿意见：${file.name}`);
      }
    });

  const exportLatex = (result: RebuttalResult) =>
    attempt("导出 .tex 失败", async () => {
      const path = await saveAs(
        "导出 LaTeX 回复信 (.tex)",
        "response_to_reviewers.tex",
        buildResponseLetterLatex(result.openingStatement, result.issues),
      );
      if (path) toast.success(`已导出 LaTeX 回复信：${path}`);
    });
  const exportMarkdown = (result: RebuttalResult) =>
    attempt("导出回复信失败", async () => {
      const path = await saveAs("导出回复信 (.md)", "response_to_reviewers.md", result.fullResponseLetter);
      if (path) toast.success(`已导出回复信：${path}`);
    });

  return { importComments, exportLatex, exportMarkdown };
}

type RebuttalActions = ReturnType<typeof useRebuttalActions>;

interface CommentsFormProps {
  rebuttal: ReviewState["rebuttal"];
  agent: AgentRun;
  setRebuttal: SetRebuttal;
  actions: RebuttalActions;
}

/** The reviewers' comments, the author's notes and how to answer them. */
function CommentsForm({ rebuttal, agent, setRebuttal, actions }: CommentsFormProps) {
  return (
    <div className="space-y-2 border-b p-3">
      <SectionLabel
        actions={
          <Button size="sm" icon={FileUp} onClick={actions.importComments}>
            导入 .pdf / .docx / .txt
          </Button>
        }
      >
        审稿意见
      </SectionLabel>
      <Textarea
        aria-label="审稿意见"
        rows={5}
        placeholder="粘贴审稿人意见，或从文件导入"
        value={rebuttal.comments}
        onChange={(event) => setRebuttal({ comments: event.target.value })}
      />
      <Textarea
        aria-label="补充说明与新结果"
        rows={2}
        placeholder="作者补充说明 / 新实验结果（可选，模型只会引用这里写明的数据）"
        value={rebuttal.notes}
        onChange={(event) => setRebuttal({ notes: event.target.value })}
      />
      <div className="flex flex-wrap items-center gap-3">
        <Switch
          label="检索支撑文献"
          checked={rebuttal.fetchRefs}
          onChange={(fetchRefs) => setRebuttal({ fetchRefs })}
        />
        <Switch
          label="两阶段（先拆解策略）"
          checked={rebuttal.twoStage}
          onChange={(twoStage) => setRebuttal({ twoStage })}
        />
        <div className="flex-1" />
        <RunButton busy={agent.busy} icon={MessagesSquare} onRun={actions.run} onStop={agent.stop}>
          {rebuttal.twoStage ? "拆解审稿问题" : "生成回复信"}
        </RunButton>
      </div>
      {agent.busy && agent.phase && <p className="text-xs text-muted">{agent.phase}</p>}
    </div>
  );
}

/** The issues of the last run with their triage, and the letter once it is drafted. */
function ResultView({
  result,
  busy,
  actions,
}: {
  result: RebuttalResult | null;
  busy: boolean;
  actions: RebuttalActions;
}) {
  return (
    <div className="min-h-0 flex-1 space-y-2 overflow-y-auto p-3">
      {!result ? (
        <EmptyState
          title="逐点回复审稿意见"
          description="拆解为原子问题并分诊为「必补实验」「可选实验」「仅解释澄清」，再起草 Markdown 与 LaTeX 回复信。"
        />
      ) : (
        <>
          <div className="flex flex-wrap items-center gap-2">
            <Badge tone="accent">{result.stage === "planned" ? "阶段 1：策略" : "已起草"}</Badge>
            <span className="text-xs text-faint">{result.issues.length} 条原子问题</span>
            <div className="flex-1" />
            {result.stage === "planned" ? (
              <Button size="sm" variant="primary" icon={Wand2} disabled={busy} onClick={() => actions.draft(result)}>
                确认策略，起草回复信
              </Button>
            ) : (
              <>
                <Button size="sm" icon={FileDown} onClick={() => actions.exportMarkdown(result)}>
                  导出 .md
                </Button>
                <Button size="sm" icon={FileDown} onClick={() => actions.exportLatex(result)}>
                  导出 .tex
                </Button>
              </>
            )}
          </div>
          {result.truncatedWarning && <Banner tone="warning">{result.truncatedWarning}</Banner>}
          {result.issues.map((issue) => (
            <IssueCard
              key={issue.id}
              issue={issue}
              busy={busy}
              onTone={(tone) => actions.rewrite(result, issue, tone)}
              onNotes={(userNotes) => actions.editIssue(result, issue.id, { userNotes })}
            />
          ))}
          {result.stage === "drafted" && result.fullResponseLetter && (
            <section aria-label="回复信" className="rounded-lg border bg-surface p-3">
              <Markdown className="text-sm" text={result.fullResponseLetter} />
            </section>
          )}
        </>
      )}
    </div>
  );
}

interface IssueCardProps {
  issue: RebuttalIssue;
  busy: boolean;
  onTone: (tone: ToneStrategy) => void;
  onNotes: (notes: string) => void;
}

function IssueCard({ issue, busy, onTone, onNotes }: IssueCardProps) {
  return (
    <article aria-label={issue.id} className="rounded-lg border bg-surface p-3">
      <header className="flex flex-wrap items-center gap-1.5 text-xs">
        <span className="font-medium">{issue.id}</span>
        <span className="text-faint">{issue.reviewer}</span>
        {issue.experimentTier && (
          <Badge tone={TIER_TONES[issue.experimentTier]}>{TIER_LABELS[issue.experimentTier]}</Badge>
        )}
        <Badge>{STANCES[issue.stance]}</Badge>
        <Badge>{issue.severity}</Badge>
        <div className="flex-1" />
        <Menu align="end" items={TONES.map((tone) => ({ label: tone.label, onSelect: () => onTone(tone.value) }))}>
          <Button size="sm" disabled={busy}>
            按语气重写
          </Button>
        </Menu>
      </header>
      <p className="mt-1 text-sm font-medium">{issue.summary}</p>
      {issue.originalQuote && (
        <blockquote className="mt-1 border-l-2 pl-2 text-xs text-muted">{issue.originalQuote}</blockquote>
      )}
      {issue.strategy && <p className="mt-1 text-xs text-muted">策略：{issue.strategy}</p>}
      {issue.draftedResponse && (
        <p className="mt-1.5 text-sm leading-relaxed whitespace-pre-wrap">{issue.draftedResponse}</p>
      )}
      {issue.safetyFlags.map((flag) => (
        <p key={flag} className="mt-1 text-xs text-warning">
          {flag}
        </p>
      ))}
      <Textarea
        aria-label={`${issue.id} 的作者备注`}
        className="mt-1.5 text-xs"
        rows={1}
        placeholder="作者备注 / 新结果（阶段 2 会据此起草）"
        value={issue.userNotes}
        onChange={(event) => onNotes(event.target.value)}
      />
    </article>
  );
}
