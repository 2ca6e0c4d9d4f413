// The writing stage in its two modes: LaTeX projects, and Word documents on A4 pages. Each mode is made on its first
// showing and then kept, hidden, so that switching loses nothing; neither follows the research project.

import { FileCode2, FileText } from "lucide-react";
import { useEffect } from "react";
import { ErrorBoundary } from "@/app/frame/ErrorBoundary";
import type { StageProps } from "@/app/stages";
import { latexProjectRequests, useHandoff } from "@/app/state/handoffs";
import { goToWriting, useNavigation, type WritingMode } from "@/app/state/navigation";
import { onCloseRequested } from "@/native/bridge";
import { cx, LoadingState, onDemand, SegmentedControl, type TabOption } from "@/ui";
import { stageShown } from "./session/folder";
import { mayLeave, openProject, useOpenProject } from "./session/projects";
import { WorkspaceContext } from "./session/workspace";
import { StartPage } from "./start/StartPage";
import { WorkspaceView } from "./workspace/WorkspaceView";
import { mayCloseWord } from "./wordClose";

// Not tied to the component: unsaved text outlives even a rendering error of the stage.
onCloseRequested(async () => (await mayLeave()) && (await mayCloseWord()));

const WordMode = onDemand(
  () => import("./word/WordMode"),
  () => <LoadingState label="正在初始化原生 OOXML Word 引擎..." />,
);

const MODES: TabOption<WritingMode>[] = [
  { value: "latex", label: "LaTeX", icon: FileCode2 },
  { value: "word", label: "Word", icon: FileText },
];

function LatexMode({ active }: { active: boolean }) {
  const workspace = useOpenProject((state) => state.workspace);
  useEffect(() => stageShown.setState(active), [active]);
  useHandoff(latexProjectRequests, openProject);
  if (!workspace) return <StartPage />;
  return (
    <WorkspaceContext key={workspace.id} value={workspace}>
      <WorkspaceView active={active} />
    </WorkspaceContext>
  );
}

export default function WritingStage({ active }: StageProps) {
  const mode = useNavigation((navigation) => navigation.writingMode);
  const visited = useNavigation((navigation) => navigation.visitedModes);
  useEffect(() => {
    if (active && !visited.includes(mode)) goToWriting(mode);
  }, [active, mode, visited]);
  const layer = (shown: WritingMode) => cx("absolute inset-0 flex flex-col", mode !== shown && "invisible");
  return (
    <div className="flex min-h-0 flex-1 flex-col">
      <div className="flex h-9 shrink-0 items-center gap-2 border-b px-2">
        <SegmentedControl label="写作模式" value={mode} options={MODES} onChange={goToWriting} />
      </div>
      <div className="relative min-h-0 flex-1">
        {visited.includes("latex") && (
          <section aria-label="LaTeX 写作" inert={mode !== "latex"} className={layer("latex")}>
            <ErrorBoundary stageName="LaTeX 写作">
              <LatexMode active={active && mode === "latex"} />
            </ErrorBoundary>
          </section>
        )}
        {visited.includes("word") && (
          <section aria-label="Word 写作" inert={mode !== "word"} className={layer("word")}>
            <ErrorBoundary stageName="Word 写作">
              <WordMode active={active && mode === "word"} />
            </ErrorBoundary>
          </section>
        )}
      </div>
    </div>
  );
}
