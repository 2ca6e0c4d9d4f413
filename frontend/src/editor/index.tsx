// The source editor and its diff view, shared by every stage. Monaco loads when the first of them is shown.

import { LoadingState, onDemand } from "@/ui";
import type { CodeEditorProps, DiffEditorProps } from "./types";

export type * from "./types";

/** Monaco reads its interface texts while its modules are evaluated, so they have to be there first. */
const loadTexts = () => import("monaco-editor/nls/lang/zh-cn");
const loading = () => <LoadingState label="正在加载编辑器…" />;

/** Fills the flex column it stands in. */
export const CodeEditor = onDemand<CodeEditorProps>(() => loadTexts().then(() => import("./SourceEditor")), loading);

/** Two versions of a file, read-only, with unchanged stretches folded. Fills the flex column it stands in. */
export const DiffEditor = onDemand<DiffEditorProps>(() => loadTexts().then(() => import("./SourceDiff")), loading);
