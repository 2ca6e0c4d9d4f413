// The visited stages, stacked. Those not on show are invisible rather than removed from the layout, which would reset
// their scroll positions and give their editors a size of zero.

import { memo, Suspense, useEffect, useState, type ComponentType } from "react";
import type { ResearchProject } from "@/native/projects";
import { cx, firstFrameDrawn, LoadingState } from "@/ui";
import { STAGES, type Stage, type StageProps } from "../stages";
import { useNavigation } from "../state/navigation";
import { ErrorBoundary } from "./ErrorBoundary";

export function StageArea({ project }: { project: ResearchProject }) {
  const current = useNavigation((navigation) => navigation.stage);
  const visited = useNavigation((navigation) => navigation.visited);
  return (
    <main className="relative min-h-0 flex-1">
      {STAGES.filter((stage) => visited.includes(stage.id)).map((stage) => (
        <section
          key={stage.id}
          aria-label={stage.name}
          data-stage={stage.id}
          inert={stage.id !== current}
          className={cx("absolute inset-0 isolate flex flex-col", stage.id !== current && "invisible opacity-0")}
        >
          <ErrorBoundary key={stage.identity?.(project)} stageName={stage.name}>
            <StageView stage={stage} active={stage.id === current} project={project} />
          </ErrorBoundary>
        </section>
      ))}
    </main>
  );
}

/**
 * Loads the stage's code by hand: React.lazy would hold the loading text for 300 ms however fast the code arrives. The
 * first stage's code waits for the frame around it to be drawn, since reading it would hold that frame back.
 */
const StageView = memo(function StageView({ stage, ...props }: StageProps & { stage: Stage }) {
  const [loaded, setLoaded] = useState<{ default: ComponentType<StageProps> } | { failure: unknown }>();
  useEffect(() => void firstFrameDrawn.then(stage.load).then(setLoaded, (failure) => setLoaded({ failure })), [stage]);

  const loading = <LoadingState label={stage.loadingText} />;
  if (!loaded) return loading;
  if ("failure" in loaded) throw loaded.failure;
  return (
    <Suspense fallback={loading}>
      <loaded.default {...props} />
    </Suspense>
  );
});
