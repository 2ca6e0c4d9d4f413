// The review stage's state, kept per research project: restored on opening, and saved after a quiet time that is
// longer while an agent runs.

import { useEffect, useRef, useState } from "react";
import type { ModelTier } from "@/native/chat";
import { updateResearchProject, type ResearchProject } from "@/native/projects";
import { loadReviewSession, saveReviewSession, type ReviewSession } from "@/storage/reviewSessions";
import type { PolishModeId } from "./agents/modes";
import type { PanelResult } from "./agents/panel";
import type { PolishCard } from "./agents/polish";
import type { RebuttalResult } from "./agents/rebuttal";
import type { RubricId } from "./agents/rubrics";
import { EMPTY_MANUSCRIPT, type Manuscript } from "./manuscript";

export type TabId = "peer_review" | "polish" | "rebuttal";
export type PolishView = "diff" | "stacked" | "clean";

export interface ReviewState {
  activeTab: TabId;
  tier: ModelTier;
  /** Share of the manuscript pane, in percent. */
  leftWidth: number;
  manuscript: Manuscript;
  polish: {
    mode: PolishModeId;
    view: PolishView;
    hint: string;
    protectNonProse: boolean;
    protectTables: boolean;
    excludedSections: string[];
    cards: PolishCard[];
  };
  review: { rubric: RubricId; venue: string; focus: string; result: PanelResult | null };
  rebuttal: { comments: string; notes: string; fetchRefs: boolean; twoStage: boolean; result: RebuttalResult | null };
}

export const INITIAL_STATE: ReviewState = {
  activeTab: "polish",
  tier: "pro",
  leftWidth: 38,
  manuscript: EMPTY_MANUSCRIPT,
  polish: {
    mode: "sci_native",
    view: "diff",
    hint: "",
    protectNonProse: true,
    protectTables: false,
    excludedSections: [],
    cards: [],
  },
  review: { rubric: "sci_journal", venue: "", focus: "", result: null },
  rebuttal: { comments: "", notes: "", fetchRefs: false, twoStage: true, result: null },
};

const QUIET_MS = 500;
const QUIET_WHILE_RUNNING_MS = 3_500;

function toSession(state: ReviewState): ReviewSession {
  const { manuscript, ...rest } = state;
  const { document, ...text } = manuscript;
  return { ...rest, manuscriptText: text, polishDocMeta: document };
}

function fromSession(session: ReviewSession): ReviewState {
  const stored = session as Partial<ReviewState> & { manuscriptText?: Omit<Manuscript, "document"> };
  const clampWidth = (width: unknown) =>
    typeof width === "number" ? Math.min(68, Math.max(24, width)) : INITIAL_STATE.leftWidth;
  return {
    ...INITIAL_STATE,
    activeTab: stored.activeTab ?? INITIAL_STATE.activeTab,
    tier: stored.tier === "fast" ? "fast" : "pro",
    leftWidth: clampWidth(stored.leftWidth),
    manuscript: { ...EMPTY_MANUSCRIPT, ...stored.manuscriptText, document: session.polishDocMeta ?? null },
    polish: { ...INITIAL_STATE.polish, ...stored.polish },
    review: { ...INITIAL_STATE.review, ...stored.review },
    rebuttal: { ...INITIAL_STATE.rebuttal, ...stored.rebuttal },
  };
}

export function useReviewSession(project: ResearchProject, running: boolean) {
  const [state, setState] = useState<ReviewState>(INITIAL_STATE);
  const [loaded, setLoaded] = useState(false);
  const projectId = project.projectId || null;
  const linked = useRef(!!project.reviewSessionId);

  useEffect(() => {
    let current = true;
    void loadReviewSession(projectId).then((session) => {
      if (!current) return;
      if (session) setState(fromSession(session));
      setLoaded(true);
    });
    return () => {
      current = false;
    };
  }, [projectId]);

  useEffect(() => {
    if (!loaded) return;
    const timer = setTimeout(
      () => {
        void saveReviewSession(projectId, toSession(state));
        if (!linked.current && projectId) {
          linked.current = true;
          // The project record names its review session, so an archive of the project can carry it.
          updateResearchProject({ ...project, reviewSessionId: `review-rebuttal-v4:p:${projectId}` }).catch(() => {
            linked.current = false;
          });
        }
      },
      running ? QUIET_WHILE_RUNNING_MS : QUIET_MS,
    );
    return () => clearTimeout(timer);
  }, [state, loaded, running, projectId, project]);

  return { state, setState, loaded };
}
