// Pins that the user puts on slides, and the request to the agent that they become.

export interface Pin {
  id: string;
  /** The page's file, relative to the deck folder. */
  path: string;
  /** 1-based, as the user sees it. */
  number: number;
  /** In the slide's own coordinates. */
  x: number;
  y: number;
  comment: string;
}

/** One message that names each pin's page, place and wish, page by page. */
export function revisionRequest(pins: Pin[]): string {
  const ordered = pins
    .filter(({ comment }) => comment.trim())
    .sort((a, b) => a.number - b.number || a.y - b.y || a.x - b.x);
  const lines = ordered.map(
    ({ path, number, x, y, comment }, index) =>
      `${index + 1}. 第 ${number} 页（${path}）坐标 (${Math.round(x)}, ${Math.round(y)}) 附近：${comment.trim()}`,
  );
  return ["请按下列批注修改幻灯片。坐标是页面 SVG 的坐标；只改批注涉及的页，改完重新渲染并检查这些页：", ...lines].join(
    "\n",
  );
}
