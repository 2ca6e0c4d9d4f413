// PDFs in the page: the viewer that the stages share, and text extraction. The renderer and its worker load with the
// first document, so importing this module costs next to nothing.

import { lazy, Suspense } from "react";
import { LoadingState } from "@/ui";
import type { PdfViewerProps } from "./viewer/types";

export type { PdfSource } from "./document";
export { rectStyle, type PageRect, type PageSize } from "./geometry";
export { extractPageTexts, type ExtractedPage, type ExtractedText } from "./text";
export type * from "./viewer/types";

const Viewer = lazy(() => import("./viewer/Viewer"));

/** Continuous pages under a toolbar for page and zoom. It fills the flex column it stands in. */
export function PdfViewer(props: PdfViewerProps) {
  return (
    <Suspense fallback={<LoadingState label="正在加载 PDF…" />}>
      <Viewer {...props} />
    </Suspense>
  );
}
