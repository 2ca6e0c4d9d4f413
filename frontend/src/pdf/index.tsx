// PDFs in the page: the viewer that the stages share, and text extraction. The renderer and its worker load with the
// first document, so importing this module costs next to nothing.

import { LoadingState, onDemand } from "@/ui";
import type { PdfViewerProps } from "./viewer/types";

export type { PdfSource } from "./document";
export { rectStyle, type PageRect } from "./geometry";
export { containsQuote } from "./passages";
export { extractPageTexts, type ExtractedPage, type ExtractedText } from "./text";
export type * from "./viewer/types";

/** Continuous pages under a toolbar for page and zoom. It fills the flex column it stands in. */
export const PdfViewer = onDemand<PdfViewerProps>(
  () => import("./viewer/Viewer"),
  () => <LoadingState label="正在加载 PDF…" />,
);

/** For when a document is on its way. */
export const preloadPdfViewer = PdfViewer.preload;
