// The source editor and its diff view, shared by every stage. Monaco loads when the first of them is shown.

import { lazy, Suspense } from "react";
import { LoadingState } from "@/ui";
import type { CodeEditorProps, DiffEditorProps } from "./types";

export type * from "./types";

/** Monaco reads its interface texts while its modules are evaluated, so they have to be there first. */
const loadTexts = () => import("monaco-editor/nls/lang/zh-cn");

const LazyEditor = lazy(() => loadTexts().then(() => import("./SourceEditor")));
const LazyDiff = lazy(() => loadTexts().then(() => import("./SourceDiff")));
const loading = <LoadingState label="正在加载编辑器…" />;

/** Fills the flex column it stands in. */
export function CodeEditor(props: CodeEditorProps) {
  return (
    <Suspense fallback={loading}>
      <LazyEditor {...props} />
    </Suspense>
  );
}

/** Two versions of a file, read-only, with unchanged stretches folded. Fills the flex column it stands in. */
export function DiffEditor(props: DiffEditorProps) {
  return (
    <Suspense fallback={loading}>
      <LazyDiff {...props} />
    </Suspense>
  );
}
