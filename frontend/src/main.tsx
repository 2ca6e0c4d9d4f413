// The page's entry: starts what lives as long as the page, then draws the frame.

import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { App } from "./app/App";
import { openExternalLinksInBrowser } from "./app/externalLinks";
import { loadModelConfig } from "./app/state/models";
import { reloadPapers } from "./app/state/papers";
import { loadProjects } from "./app/state/projects";
import { followThemeChanges } from "./app/state/theme";

void loadProjects();
void loadModelConfig();
void reloadPapers();
followThemeChanges();
openExternalLinksInBrowser();

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
