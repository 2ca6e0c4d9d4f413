// Where the pages lie in the scrolling column. Pixels, except where a name says otherwise.

import { clamp } from "@/lib/values";
import type { PageSize } from "../geometry";

export const PAGE_GAP = 12;
/** The scale at which a page has its printed size. */
export const ACTUAL_SIZE = 96 / 72;
export const ZOOM_STEPS = [0.25, 0.5, 0.67, 0.8, 1, 1.25, 1.5, 2, 3, 4];

/** A factor of the printed size, or a way to fit the first page to the viewer. */
export type Zoom = number | "width" | "page";

export interface PageBox extends PageSize {
  top: number;
}

export interface Layout extends PageSize {
  boxes: PageBox[];
}

/** A place in the document that does not depend on the zoom: a page and a fraction of its height. */
export interface Anchor {
  page: number;
  y: number;
}

export function clampZoom(zoom: number): number {
  return clamp(zoom, ZOOM_STEPS[0]!, ZOOM_STEPS.at(-1)!);
}

/** Pixels per point. */
export function scaleFor(zoom: Zoom, page: PageSize, view: PageSize): number {
  if (typeof zoom === "number") return zoom * ACTUAL_SIZE;
  const across = (view.width - 2 * PAGE_GAP) / page.width;
  const down = (view.height - 2 * PAGE_GAP) / page.height;
  return clampZoom((zoom === "width" ? across : Math.min(across, down)) / ACTUAL_SIZE) * ACTUAL_SIZE;
}

export function layOutPages(sizes: readonly PageSize[], scale: number): Layout {
  const layout: Layout = { boxes: [], width: 0, height: PAGE_GAP };
  for (const size of sizes) {
    const box = { top: layout.height, width: Math.round(size.width * scale), height: Math.round(size.height * scale) };
    layout.boxes.push(box);
    layout.height += box.height + PAGE_GAP;
    layout.width = Math.max(layout.width, box.width + 2 * PAGE_GAP);
  }
  return layout;
}

/** The gap above a page counts as that page's. */
export function pageAt({ boxes }: Layout, offset: number): number {
  return (
    Math.max(
      0,
      boxes.findLastIndex((box) => box.top - PAGE_GAP <= offset),
    ) + 1
  );
}

export function pagesBetween(layout: Layout, from: number, to: number): number[] {
  const first = pageAt(layout, from);
  return Array.from({ length: pageAt(layout, to) - first + 1 }, (_, index) => first + index);
}

export function anchorAt(layout: Layout, offset: number): Anchor {
  const page = pageAt(layout, offset);
  const box = layout.boxes[page - 1]!;
  return { page, y: (offset - box.top) / box.height };
}

export function offsetOf({ boxes }: Layout, anchor: Anchor): number {
  const box = boxes[anchor.page - 1] ?? boxes.at(-1)!;
  return Math.round(box.top + anchor.y * box.height);
}
