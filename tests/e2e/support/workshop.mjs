// The paper workshop as its tests use it: the panels beside the conversation, and the project's files on disk.
import { join } from "node:path";
import { text } from "./app.mjs";
import { activeProject } from "./research.mjs";

export const WORK = "[aria-label=论文工作区]";
export const MAIN = "manuscript/main.tex";
export const MANUSCRIPT = String.raw`\documentclass{article}
\begin{document}
\section{Introduction}
Graph networks predict molecular properties CITATION.

\section{Results}

Equivariance halves the error on every target that we measured.

\bibliographystyle{plain}
\bibliography{references}
\end{document}
`;

export const openPanel = (app, name) => app.click(text(name, `${WORK} [role=tablist]`));
export const inWork = (words) => text(words, WORK);

/** Gives a function from a file's name in the project's workspace to its path. */
export async function workspacePaths(app) {
  const { projectId, name: projectName } = await activeProject(app);
  const { workspace_dir } = await app.invoke("opencode_ensure_project_workspace", {
    projectId,
    projectName,
    scaffoldStandard: false,
  });
  return (file) => join(workspace_dir, file);
}
