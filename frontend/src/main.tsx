// The page's entry: starts what lives as long as the page, then draws the frame.

import { projectsAtStart } from "./app/state/startRequests";
import { StrictMode } from "react";
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import { App } from "./app/App";
import { openExternalLinksInBrowser } from "./app/externalLinks";
import { loadModelConfig } from "./app/state/models";
import { reloadPapers } from "./app/state/papers";
import { loadProjects } from "./app/state/projects";
import { followThemeChanges } from "./app/state/theme";
import { firstFrameDrawn } from "./ui";

const PROJECTS_WAIT_MS = 300;

followThemeChanges();
openExternalLinksInBrowser();
// The model settings decide the welcome banner and the rail's mark, which follow the first frame rather than delay it.
void loadModelConfig(firstFrameDrawn);

// The projects usually arrive within a frame or two; drawing a loading screen first would only delay the real one.
void Promise.race([
  loadProjects(projectsAtStart),
  new Promise((resolve) => setTimeout(resolve, PROJECTS_WAIT_MS)),
]).then(() => {
  void reloadPapers();
  const root = createRoot(document.getElementById("root")!);
  // At once, rather than in a task of React's scheduler, which the first frame would wait for.
  flushSync(() =>
    root.render(
      <StrictMode>
        <App />
      </StrictMode>,
    ),
  );
});
