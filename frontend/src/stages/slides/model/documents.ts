// The documents that hold a slide's SVG. A preview is a page of its own in a frame without scripts or network, and the
// exported presentation lets no script but its own run, so whatever the agent wrote can only be drawn.

export const SLIDE_WIDTH = 1280;
export const SLIDE_HEIGHT = 720;

/** The slide's own size from its root element, 1280 by 720 when it names none. */
export function slideSize(markup: string): { width: number; height: number } {
  const root = /<svg\b[^>]*>/i.exec(markup)?.[0] ?? "";
  const viewBox = /viewBox\s*=\s*["']\s*[-\d.]+[\s,]+[-\d.]+[\s,]+([\d.]+)[\s,]+([\d.]+)/i.exec(root);
  const width = Number(viewBox?.[1] ?? /\bwidth\s*=\s*["']([\d.]+)/i.exec(root)?.[1]);
  const height = Number(viewBox?.[2] ?? /\bheight\s*=\s*["']([\d.]+)/i.exec(root)?.[1]);
  return width > 0 && height > 0 ? { width, height } : { width: SLIDE_WIDTH, height: SLIDE_HEIGHT };
}

/** The markup from its root element on, without scripts, event attributes or links that a click would follow. */
export function drawableSvg(markup: string): string {
  const start = markup.search(/<svg\b/i);
  return (start >= 0 ? markup.slice(start) : markup)
    .replace(/<script\b[\s\S]*?<\/script\s*>/gi, "")
    .replace(/<foreignObject\b[\s\S]*?<\/foreignObject\s*>/gi, "")
    .replace(/\son[a-z]+\s*=\s*("[^"]*"|'[^']*')/gi, "")
    .replace(/(href\s*=\s*["'])\s*javascript:[^"']*/gi, "$1#");
}

/** Fonts and pictures inline only: the frame reaches nothing outside itself. */
const FRAME_POLICY = "default-src 'none'; style-src 'unsafe-inline'; font-src data:; img-src data:";

/** A stand-alone page showing one slide at its own size. */
export function slidePage(markup: string, fontCss: string): string {
  const { width, height } = slideSize(markup);
  return [
    '<!doctype html><html><head><meta charset="utf-8">',
    `<meta http-equiv="Content-Security-Policy" content="${FRAME_POLICY}">`,
    `<style>${fontCss}\nhtml,body{margin:0;background:#fff;overflow:hidden}`,
    `svg{display:block;width:${width}px;height:${height}px}</style></head>`,
    `<body>${drawableSvg(markup)}</body></html>`,
  ].join("");
}
