// The review stage: one manuscript on the left, and three tabs over it on the right: the pre-submission check by a
// panel of reviewers, polishing as tracked changes, and the answer to the reviewers.

import { ClipboardCheck, MessageSquareReply, PenLine } from "lucide-react";
import { useState } from "react";
import { reviewManuscriptRequests, useHandoff } from "@/app/state/handoffs";
import type { StageProps } from "@/app/stages";
import { LoadingState, SegmentedControl, SplitPane, Tabs, Toolbar, attempt } from "@/ui";
import { manuscriptFromDocx } from "./manuscript";
import { ManuscriptPane } from "./ManuscriptPane";
import { PanelTab } from "./PanelTab";
import { PolishTab } from "./PolishTab";
import { RebuttalTab } from "./RebuttalTab";
import { useReviewSession, type ReviewState, type TabId } from "./session";

const TABS = [
  { value: "peer_review", label: "投前体检", icon: ClipboardCheck },
  { value: "polish", label: "留痕精修", icon: PenLine },
  { value: "rebuttal", label: "返修回稿", icon: MessageSquareReply },
] as const;

const TIERS = [
  { value: "fast", label: "Fast" },
  { value: "pro", label: "Pro" },
] as const;

export interface TabProps {
  state: ReviewState;
  update: (change: (state: ReviewState) => ReviewState) => void;
  onBusy: (busy: boolean) => void;
}

export default function ReviewStage({ project }: StageProps) {
  const [busy, setBusy] = useState(false);
  const { state, setState, loaded } = useReviewSession(project, busy);
  if (!loaded) return <LoadingState label="正在恢复审润回稿会话…" />;
  return <Workspace project={project} state={state} update={setState} onBusy={setBusy} />;
}

/** Shown once the saved session is back, so that a manuscript handed over meanwhile is not overwritten by it. */
function Workspace({
  project,
  state,
  update: setState,
  onBusy: setBusy,
}: TabProps & { project: StageProps["project"] }) {
  useHandoff(reviewManuscriptRequests, (request) =>
    attempt("读取 Word 文稿失败", async () => {
      const manuscript = await manuscriptFromDocx(request);
      setState((current) => ({
        ...current,
        manuscript,
        polish: { ...current.polish, cards: [], excludedSections: [] },
      }));
    }),
  );
  const tabProps: TabProps = { state, update: setState, onBusy: setBusy };
  const setTab = (activeTab: TabId) => setState((current) => ({ ...current, activeTab }));
  return (
    <div className="flex min-h-0 flex-1 flex-col">
      <Toolbar className="border-b px-3">
        <Tabs label="审润回稿" value={state.activeTab} onChange={setTab} options={TABS} />
        <div className="flex-1" />
        <SegmentedControl
          label="模型档位"
          value={state.tier}
          onChange={(tier) => setState((current) => ({ ...current, tier }))}
          options={TIERS}
        />
      </Toolbar>
      <SplitPane
        label="文稿栏宽度"
        min={0.24}
        max={0.68}
        ratio={state.leftWidth / 100}
        onResize={(ratio) => setState((current) => ({ ...current, leftWidth: Math.round(ratio * 100) }))}
        first={<ManuscriptPane {...tabProps} />}
        second={
          <div className="flex min-h-0 flex-1 flex-col">
            {state.activeTab === "peer_review" && <PanelTab {...tabProps} project={project} />}
            {state.activeTab === "polish" && <PolishTab {...tabProps} />}
            {state.activeTab === "rebuttal" && <RebuttalTab {...tabProps} project={project} />}
          </div>
        }
      />
    </div>
  );
}
