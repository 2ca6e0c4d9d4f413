// What the viewer is given and gives back: places, passages and regions on pages, and its properties.

import type { ReactNode, Ref } from "react";
import type { PdfSource } from "../document";
import type { PageRect, PageSize } from "../geometry";

/** In points from the top left corner of a page, as SyncTeX counts. Pages count from 1. */
export interface PdfPoint {
  page: number;
  x: number;
  y: number;
}

/** Text on one page, with one rectangle per line. */
export interface PdfPassage {
  page: number;
  text: string;
  rects: PageRect[];
}

export interface PdfRegion {
  page: number;
  rect: PageRect;
  /** The rectangle's centre. */
  point: PdfPoint;
  /** The text that lies in the rectangle. */
  text: string;
  /** Its picture, as a data URL. */
  imageUrl: string;
}

/** A page's top or, with one of the other fields, a place on it that is scrolled to and marked for a moment. */
export interface PdfTarget {
  page: number;
  rects?: PageRect[];
  /** Points from the top of the page to the baseline of a line. */
  y?: number;
  /** Words to look for; when they are not on the page, its top is shown. */
  quote?: string;
}

export interface PdfViewerHandle {
  /** May be called while the document is still loading. */
  reveal: (target: PdfTarget) => void;
}

export interface PdfViewerProps {
  /** A new source replaces the pages in place and keeps the scroll position. Give another document its own `key`. */
  source: PdfSource;
  /** A change reads the same path again. */
  revision?: string | number | null;
  /** Where to start. A new object is revealed in its turn. */
  target?: PdfTarget | null;
  ref?: Ref<PdfViewerHandle>;
  /** Takes the focus when it appears, so that the keys scroll it. */
  autoFocus?: boolean;
  onLoad?: (pageCount: number) => void;
  onPageChange?: (page: number) => void;
  /** A double click or a Ctrl+click on a page. */
  onPoint?: (point: PdfPoint) => void;
  /** While true, dragging draws a rectangle for `onRegion` instead of selecting text. */
  selectingRegion?: boolean;
  onRegion?: (region: PdfRegion) => void;
  /** The buttons that float beside selected text. There is one passage for each page that the selection touches. */
  selectionMenu?: (passages: [PdfPassage, ...PdfPassage[]], dismiss: () => void) => ReactNode;
  /** Laid over a page; place its elements with `rectStyle`. They take clicks only with `pointer-events-auto`. */
  overlay?: (page: number, size: PageSize) => ReactNode;
  toolbarStart?: ReactNode;
  toolbarEnd?: ReactNode;
}
