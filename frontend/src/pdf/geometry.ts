/** In points, as the page is shown, that is after its rotation. */
export interface PageSize {
  width: number;
  height: number;
}

/** In fractions of the page from its top left corner, so that it holds at any zoom. */
export interface PageRect {
  x: number;
  y: number;
  width: number;
  height: number;
}

export const WHOLE_PAGE: PageRect = { x: 0, y: 0, width: 1, height: 1 };

/** The style that lays an absolutely positioned element of an overlay over `rect`. */
export function rectStyle({ x, y, width, height }: PageRect) {
  return { left: `${x * 100}%`, top: `${y * 100}%`, width: `${width * 100}%`, height: `${height * 100}%` };
}

export function boundingRect(rects: readonly PageRect[]): PageRect {
  const x = Math.min(...rects.map((rect) => rect.x));
  const y = Math.min(...rects.map((rect) => rect.y));
  const right = Math.max(...rects.map((rect) => rect.x + rect.width));
  const bottom = Math.max(...rects.map((rect) => rect.y + rect.height));
  return { x, y, width: right - x, height: bottom - y };
}

export function containsPoint(rect: PageRect, x: number, y: number): boolean {
  return x >= rect.x && x <= rect.x + rect.width && y >= rect.y && y <= rect.y + rect.height;
}

function continuesLine(line: PageRect, next: PageRect): boolean {
  const shared = Math.min(line.y + line.height, next.y + next.height) - Math.max(line.y, next.y);
  const gap = Math.max(next.x - (line.x + line.width), line.x - (next.x + next.width));
  return shared > Math.min(line.height, next.height) / 2 && gap < line.height * 1.5;
}

/** Joins the boxes of neighbouring words, given in reading order, into one box per line and column. */
export function mergeLines(rects: readonly PageRect[]): PageRect[] {
  const lines: PageRect[] = [];
  for (const rect of rects) {
    const line = lines.at(-1);
    if (line && continuesLine(line, rect)) lines[lines.length - 1] = boundingRect([line, rect]);
    else lines.push(rect);
  }
  return lines;
}
