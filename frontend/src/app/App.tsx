// The frame around the stages: the rail, the header, the stage area and the dialogs that belong to no stage.

import { useEffect, useLayoutEffect } from "react";
import { setProjectPath } from "@/native/files";
import { LoadingState, markFirstFrame, onDemand, reportError, UiProvider } from "@/ui";
import { ErrorBoundary } from "./frame/ErrorBoundary";
import { Header } from "./frame/Header";
import { Rail } from "./frame/Rail";
import { StageArea } from "./frame/StageArea";
import { useShortcuts } from "./frame/useShortcuts";
import { Welcome } from "./frame/Welcome";
import { NerithPlotRuntime } from "./NerithPlotRuntime";
import { STAGES } from "./stages";
import { useNavigation } from "./state/navigation";
import { useActiveProject } from "./state/projects";

const nothing = () => null;
const DIALOGS = {
  palette: onDemand(() => import("./palette/Palette"), nothing),
  settings: onDemand(() => import("./settings/SettingsDialog"), nothing),
  newProject: onDemand(() => import("./projects/NewProjectDialog"), nothing),
};

export function App() {
  return (
    <UiProvider>
      <NerithPlotRuntime />
      <ErrorBoundary>
        <Frame />
      </ErrorBoundary>
    </UiProvider>
  );
}

function Frame() {
  const project = useActiveProject();
  const stageId = useNavigation((navigation) => navigation.stage);
  const OpenDialog = useNavigation(({ dialog }) => dialog && DIALOGS[dialog]);
  const standalone = STAGES.some((stage) => stage.id === stageId && stage.standalone);
  const projectRoot = standalone ? undefined : project?.workspaceDir?.trim();
  const usable = project !== undefined;

  useShortcuts();
  useLayoutEffect(() => {
    if (usable) markFirstFrame();
  }, [usable]);
  useEffect(() => {
    if (projectRoot) setProjectPath(projectRoot).catch((error) => reportError("无法访问课题文件夹", error));
  }, [projectRoot, stageId]);

  return (
    <div className="flex h-full">
      <Rail />
      <div className="flex min-w-0 flex-1 flex-col bg-surface">
        {project && !standalone && (
          <>
            <Header project={project} />
            <Welcome />
          </>
        )}
        {project ? <StageArea project={project} /> : <LoadingState />}
      </div>
      {OpenDialog && <OpenDialog />}
    </div>
  );
}
