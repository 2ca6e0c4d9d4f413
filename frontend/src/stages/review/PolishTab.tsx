// The polish tab: a mode, the sections to include, then one card per paragraph to accept or reject, and the export
// of what was accepted into the author's own Word file.

import { Check, Download, RotateCcw, Sparkles, Wand2, X } from "lucide-react";
import { useMemo, useState } from "react";
import { errorText } from "@/lib/errors";
import { isStopped } from "@/lib/modelCalls";
import {
  Badge,
  Banner,
  Button,
  Checkbox,
  EmptyState,
  IconButton,
  Select,
  SegmentedControl,
  Switch,
  Tabs,
  Textarea,
  askText,
  attempt,
  toast,
  type Tone,
} from "@/ui";
import { detectManuscriptLanguage, isPolishModeMismatchedWithLanguage } from "./agents/manuscript";
import { POLISH_MODES, type PolishModeId } from "./agents/modes";
import {
  cardClass,
  repolishSingleCard,
  runPolishAgentStreaming,
  type CardClass,
  type PolishCard,
} from "./agents/polish";
import { DiffText } from "./DiffText";
import { exportPastedDocx, exportPolishedDocx, type ExportMode } from "./exportPolish";
import type { TabProps } from "./ReviewStage";
import type { PolishView, ReviewState } from "./session";
import { RunButton } from "./RunButton";
import { useAgentRun } from "./useAgentRun";

type Filter = "all" | "pending" | "failed" | "accepted";

const FILTERS: { value: Filter; label: string; keeps: (kind: CardClass) => boolean }[] = [
  { value: "all", label: "全部", keeps: () => true },
  { value: "pending", label: "待审", keeps: (kind) => kind === "pending" },
  { value: "failed", label: "失败", keeps: (kind) => kind === "failed" },
  { value: "accepted", label: "已采纳", keeps: (kind) => kind === "accepted" },
];

const CLASS_BADGES: Record<CardClass, { label: string; tone: Tone }> = {
  failed: { label: "失败", tone: "danger" },
  locked: { label: "已保护", tone: "neutral" },
  unchanged: { label: "保持原文", tone: "neutral" },
  accepted: { label: "已采纳", tone: "success" },
  rejected: { label: "已拒绝", tone: "warning" },
  pending: { label: "待审", tone: "accent" },
};

const VIEWS = [
  { value: "diff", label: "对比" },
  { value: "stacked", label: "上下" },
  { value: "clean", label: "定稿" },
] as const;

type SetPolish = (change: Partial<ReviewState["polish"]>) => void;
type AgentRun = ReturnType<typeof useAgentRun>;

export function PolishTab({ state, update, onBusy }: TabProps) {
  const { polish } = state;
  const agent = useAgentRun();
  const [filter, setFilter] = useState<Filter>("all");
  const setPolish: SetPolish = (change) =>
    update((current) => ({ ...current, polish: { ...current.polish, ...change } }));
  const actions = usePolishActions(state, update, onBusy, agent, setPolish);
  const counts = useMemo(() => {
    const kinds = polish.cards.map(cardClass);
    return Object.fromEntries(FILTERS.map((one) => [one.value, kinds.filter(one.keeps).length]));
  }, [polish.cards]);
  const shown = polish.cards.filter((card) => FILTERS.find((one) => one.value === filter)!.keeps(cardClass(card)));
  return (
    <div className="flex min-h-0 flex-1 flex-col">
      <PolishSettings state={state} agent={agent} setPolish={setPolish} onRun={actions.run} />
      <CardBar
        polish={polish}
        filter={filter}
        counts={counts}
        busy={agent.busy}
        setFilter={setFilter}
        setPolish={setPolish}
        actions={actions}
      />
      <div className="min-h-0 flex-1 space-y-2 overflow-y-auto p-3">
        {polish.cards.length === 0 ? (
          <EmptyState
            title="还没有精修卡片"
            description="选择润色模式后开始精修；每个自然段会成为一张可单独采纳或拒绝的卡片。"
          />
        ) : (
          shown.map((card) => (
            <CardView
              key={card.id}
              card={card}
              view={polish.view}
              busy={agent.busy}
              onDecide={actions.decide}
              onRetry={() => actions.retry([card])}
              onRewrite={async () => {
                const cardHint = await askText({
                  title: "按提示重写本段",
                  label: "本段的额外要求",
                  placeholder: "如：语气更克制，保留第一句",
                });
                if (cardHint) actions.retry([card], cardHint);
              }}
            />
          ))
        )}
      </div>
    </div>
  );
}

/** What the tab does: polish the manuscript, export the result, and the actions on single cards. */
function usePolishActions(
  state: ReviewState,
  update: TabProps["update"],
  onBusy: TabProps["onBusy"],
  agent: AgentRun,
  setPolish: SetPolish,
) {
  const { polish, manuscript, tier } = state;
  const selected = manuscript.sections
    .filter((section) => !polish.excludedSections.includes(section.id))
    .map((section) => section.id);

  const run = () =>
    agent.start("精修失败", async (agentRun) => {
      onBusy(true);
      try {
        const { cards } = await runPolishAgentStreaming(agentRun, {
          sourceText: manuscript.text,
          paragraphs: manuscript.paragraphs,
          selectedSectionIds: polish.excludedSections.length ? selected : undefined,
          protectNonProse: polish.protectNonProse,
          protectTables: polish.protectTables,
          mode: polish.mode,
          tier,
          customInstruction: polish.hint,
          onProgress: agent.setPhase,
          onCards: (cards) => setPolish({ cards }),
        });
        const failed = cards.filter((card) => card.failed).length;
        toast.success(
          failed ? `精修完成：${cards.length} 段，其中 ${failed} 段失败可重试` : `精修完成：共 ${cards.length} 段`,
        );
      } finally {
        onBusy(false);
      }
    });

  const exportAs = (mode: ExportMode) =>
    attempt("导出失败", async () => {
      if (!manuscript.document) {
        const path = await exportPastedDocx(manuscript.paragraphs, polish.cards, mode);
        if (path) toast.success(`已导出：${path}`);
        return;
      }
      const result = await exportPolishedDocx(manuscript.document, polish.cards, mode);
      if (result)
        toast.success(`已导出：${result.path}（写入 ${result.applied_count} 处，跳过 ${result.skipped_count} 处）`);
    });

  return { run, exportAs, ...useCardActions(state, update, agent) };
}

/** Retrying, rewriting and deciding on single cards, or on all pending ones. */
function useCardActions(state: ReviewState, update: TabProps["update"], agent: AgentRun) {
  const { polish, tier } = state;
  const setCards = (change: (cards: PolishCard[]) => PolishCard[]) =>
    update((current) => ({ ...current, polish: { ...current.polish, cards: change(current.polish.cards) } }));

  const retry = (targets: PolishCard[], cardHint = "") =>
    agent.start("重试失败", async (agentRun) => {
      for (const card of targets) {
        agent.setPhase(`正在重试第 ${targets.indexOf(card) + 1}/${targets.length} 段...`);
        try {
          const customInstruction = [polish.hint.trim(), cardHint].filter(Boolean).join("；");
          const again = await repolishSingleCard(agentRun, {
            original: card.original,
            mode: polish.mode,
            tier,
            customInstruction,
          });
          setCards((cards) =>
            cards.map((one) =>
              one.id === card.id ? { ...one, ...again, failed: false, unchanged: false, status: "pending" } : one,
            ),
          );
        } catch (error) {
          if (isStopped(error)) throw error;
          setCards((cards) => cards.map((one) => (one.id === card.id ? { ...one, reason: errorText(error) } : one)));
        }
      }
    });

  const decide = (card: PolishCard, status: PolishCard["status"]) =>
    setCards((cards) => cards.map((one) => (one.id === card.id ? { ...one, status } : one)));
  const acceptAll = () =>
    setCards((cards) => cards.map((one) => (cardClass(one) === "pending" ? { ...one, status: "accepted" } : one)));

  return { retry, decide, acceptAll };
}

interface PolishSettingsProps {
  state: ReviewState;
  agent: AgentRun;
  setPolish: SetPolish;
  onRun: () => void;
}

/** The mode, the protections, the extra requirement and the sections to include, above the cards. */
function PolishSettings({ state, agent, setPolish, onRun }: PolishSettingsProps) {
  const { polish, manuscript } = state;
  const language = useMemo(() => detectManuscriptLanguage(manuscript.text), [manuscript.text]);
  const mismatch = isPolishModeMismatchedWithLanguage(manuscript.text, polish.mode);
  return (
    <div className="space-y-2 border-b p-3">
      <div className="flex flex-wrap items-center gap-2">
        <Select
          label="润色模式"
          value={polish.mode}
          onChange={(mode: PolishModeId) => setPolish({ mode })}
          options={POLISH_MODES.map((mode) => ({ value: mode.id, label: mode.label, description: mode.badge }))}
          className="w-56"
        />
        <Switch
          label="保护非正文"
          checked={polish.protectNonProse}
          onChange={(protectNonProse) => setPolish({ protectNonProse })}
        />
        <Switch
          label="保护表格"
          checked={polish.protectTables}
          onChange={(protectTables) => setPolish({ protectTables })}
        />
        <div className="flex-1" />
        <RunButton
          busy={agent.busy}
          icon={Sparkles}
          disabled={!manuscript.text.trim()}
          onRun={onRun}
          onStop={agent.stop}
        >
          开始精修
        </RunButton>
      </div>
      <Textarea
        aria-label="额外要求"
        rows={1}
        placeholder="额外要求（可选），如：保持被动语态、术语统一为 graph sparsification"
        value={polish.hint}
        onChange={(event) => setPolish({ hint: event.target.value })}
      />
      {manuscript.sections.length > 1 && (
        <div className="flex flex-wrap gap-x-3 gap-y-1 text-xs">
          {manuscript.sections.map((section) => (
            <Checkbox
              key={section.id}
              label={section.title}
              checked={!polish.excludedSections.includes(section.id)}
              onChange={(included) =>
                setPolish({
                  excludedSections: included
                    ? polish.excludedSections.filter((id) => id !== section.id)
                    : [...polish.excludedSections, section.id],
                })
              }
            />
          ))}
        </div>
      )}
      {mismatch && <Banner tone="warning">{mismatch}</Banner>}
      {!mismatch && manuscript.text && language.recommendedMode !== polish.mode && (
        <p className="text-xs text-faint">
          建议模式：{POLISH_MODES.find((mode) => mode.id === language.recommendedMode)?.label}
        </p>
      )}
      {agent.busy && agent.phase && <p className="text-xs text-muted">{agent.phase}</p>}
    </div>
  );
}

interface CardBarProps {
  polish: ReviewState["polish"];
  filter: Filter;
  counts: Record<string, number>;
  busy: boolean;
  setFilter: (filter: Filter) => void;
  setPolish: SetPolish;
  actions: ReturnType<typeof usePolishActions>;
}

/** The filters over the cards, the view, and what can be done with all of them at once. */
function CardBar({ polish, filter, counts, busy, setFilter, setPolish, actions }: CardBarProps) {
  const failedCards = polish.cards.filter((card) => card.failed);
  return (
    <div className="flex flex-wrap items-center gap-x-2 border-b px-3">
      <Tabs
        label="卡片筛选"
        value={filter}
        onChange={setFilter}
        options={FILTERS.map((one) => ({ value: one.value, label: one.label, badge: counts[one.value] }))}
      />
      <div className="ml-auto flex flex-wrap items-center gap-1 py-1.5">
        <SegmentedControl
          label="视图"
          value={polish.view}
          onChange={(view: PolishView) => setPolish({ view })}
          options={VIEWS}
        />
        {failedCards.length > 0 && (
          <Button size="sm" icon={RotateCcw} disabled={busy} onClick={() => actions.retry(failedCards)}>
            重试失败 {failedCards.length}
          </Button>
        )}
        <Button size="sm" icon={Check} disabled={!counts.pending} onClick={actions.acceptAll}>
          全部采纳
        </Button>
        <Button
          size="sm"
          icon={Download}
          disabled={polish.cards.length === 0 || busy}
          onClick={() => actions.exportAs("track_changes")}
        >
          导出修订版
        </Button>
        <Button size="sm" disabled={polish.cards.length === 0 || busy} onClick={() => actions.exportAs("clean")}>
          导出定稿
        </Button>
      </div>
    </div>
  );
}

interface CardViewProps {
  card: PolishCard;
  view: PolishView;
  busy: boolean;
  onDecide: (card: PolishCard, status: PolishCard["status"]) => void;
  onRetry: () => void;
  onRewrite: () => void;
}

function CardView({ card, view, busy, onDecide, onRetry, onRewrite }: CardViewProps) {
  const kind = cardClass(card);
  const badge = CLASS_BADGES[kind];
  const decidable = kind === "pending" || kind === "accepted" || kind === "rejected";
  return (
    <article aria-label={`段落 ${card.id}`} data-class={kind} className="rounded-lg border bg-surface p-3">
      <header className="mb-1.5 flex items-center gap-1.5 text-xs">
        <Badge tone={badge.tone}>{badge.label}</Badge>
        <span className="min-w-0 flex-1 truncate text-faint">{card.sectionTitle}</span>
        {card.changeRatio > 0 && (
          <span className="text-faint tabular-nums">改动 {Math.round(card.changeRatio * 100)}%</span>
        )}
        {kind === "failed" && <IconButton icon={RotateCcw} size="sm" label="重试" disabled={busy} onClick={onRetry} />}
        {(decidable || kind === "failed") && (
          <IconButton icon={Wand2} size="sm" label="按提示重写" disabled={busy} onClick={onRewrite} />
        )}
        {decidable && (
          <>
            <IconButton
              icon={Check}
              size="sm"
              label="采纳"
              active={kind === "accepted"}
              onClick={() => onDecide(card, "accepted")}
            />
            <IconButton
              icon={X}
              size="sm"
              label="拒绝"
              active={kind === "rejected"}
              onClick={() => onDecide(card, "rejected")}
            />
          </>
        )}
      </header>
      {kind !== "pending" && kind !== "accepted" && kind !== "rejected" ? (
        <p className="text-sm leading-relaxed whitespace-pre-wrap text-muted">{card.original}</p>
      ) : view === "diff" ? (
        <DiffText tokens={card.diffTokens} />
      ) : view === "stacked" ? (
        <div className="space-y-1.5">
          <p className="text-sm leading-relaxed whitespace-pre-wrap text-muted">{card.original}</p>
          <p className="border-t pt-1.5 text-sm leading-relaxed whitespace-pre-wrap">{card.revised}</p>
        </div>
      ) : (
        <p className="text-sm leading-relaxed whitespace-pre-wrap">{card.revised}</p>
      )}
      <footer className="mt-1.5 space-y-0.5 text-xs">
        <p className={kind === "failed" ? "text-danger" : "text-faint"}>{card.reason}</p>
        {card.warnings.map((warning) => (
          <p key={warning} className="text-warning">
            {warning}
          </p>
        ))}
      </footer>
    </article>
  );
}
