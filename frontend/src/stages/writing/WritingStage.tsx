// The writing stage in LaTeX mode: the start page, or the open project. It works in a folder of its own and does not
// follow the research project.

import { useEffect } from "react";
import type { StageProps } from "@/app/stages";
import { latexProjectRequests, useHandoff } from "@/app/state/handoffs";
import { onCloseRequested } from "@/native/bridge";
import { stageShown } from "./session/folder";
import { mayLeave, openProject, useOpenProject } from "./session/projects";
import { WorkspaceContext } from "./session/workspace";
import { StartPage } from "./start/StartPage";
import { WorkspaceView } from "./workspace/WorkspaceView";

// Not tied to the component: unsaved text outlives even a rendering error of the stage.
onCloseRequested(mayLeave);

export default function WritingStage({ active }: StageProps) {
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
