// Reading geometry off the invisible text that lies over each drawn page.

import { containsPoint, mergeLines, type PageRect } from "../geometry";
import { joinLines, locateQuote } from "../passages";
import type { PdfPassage } from "./types";

function textNodes(page: Element): Text[] {
  return [...page.querySelectorAll(".pdf-text span")].flatMap((span) =>
    span.firstChild instanceof Text ? [span.firstChild] : [],
  );
}

function rangeIn(node: Text, from: number, to: number): Range {
  const range = new Range();
  range.setStart(node, from);
  range.setEnd(node, to);
  return range;
}

function rectOn(page: Element, range: Range): PageRect {
  const frame = page.getBoundingClientRect();
  const box = range.getBoundingClientRect();
  return {
    x: (box.left - frame.left) / frame.width,
    y: (box.top - frame.top) / frame.height,
    width: box.width / frame.width,
    height: box.height / frame.height,
  };
}

const lineEnd = (node: Text) => (node.parentElement?.nextElementSibling?.tagName === "BR" ? "\n" : "");
const runningText = (text: string) => joinLines(text.normalize("NFC")).replace(/\s+/g, " ");

/** The part of `range` that lies on a page. */
export function passageIn(page: HTMLElement, range: Range): PdfPassage {
  let text = "";
  const rects: PageRect[] = [];
  for (const node of textNodes(page).filter((candidate) => range.intersectsNode(candidate))) {
    const from = node === range.startContainer ? range.startOffset : 0;
    const to = node === range.endContainer ? range.endOffset : node.length;
    const words = node.data.slice(from, to);
    text += words + lineEnd(node);
    if (words.trim()) rects.push(rectOn(page, rangeIn(node, from, to)));
  }
  return { page: Number(page.dataset.page), text: runningText(text), rects: mergeLines(rects) };
}

export function rectsOfQuote(page: HTMLElement, quote: string): PageRect[] {
  const nodes = textNodes(page);
  const found = locateQuote(
    nodes.map((node) => node.data),
    quote,
  );
  if (!found) return [];
  const range = new Range();
  range.setStart(nodes[found[0].piece]!, found[0].offset);
  range.setEnd(nodes[found[1].piece]!, found[1].offset);
  return passageIn(page, range).rects;
}

/** The words whose centres lie in `rect`. */
export function textInRect(page: HTMLElement, rect: PageRect): string {
  let text = "";
  for (const node of textNodes(page)) {
    for (const word of node.data.matchAll(/\p{Script=Han}|[^\s\p{Script=Han}]+|\s+/gu)) {
      const box = rectOn(page, rangeIn(node, word.index, word.index + word[0].length));
      if (containsPoint(rect, box.x + box.width / 2, box.y + box.height / 2)) text += word[0];
    }
    text += lineEnd(node);
  }
  return runningText(text);
}
