// A deck as the agent leaves it in the workspace: numbered SVG pages in svg_output/, drafts whose names begin with "_",
// pages hidden in deck.json, and the speaker notes in notes/total.md, one section a page.

import { isRecord, parseJson } from "@/lib/values";

export const SVG_FOLDER = "svg_output";
export const DECK_FILE = "deck.json";
export const NOTES_FILE = "notes/total.md";

export interface SlidePage {
  /** Relative to the deck folder, "svg_output/slide_03.svg". */
  path: string;
  /** "slide_03". */
  stem: string;
  /** Counted from 1 over the pages that are shown. */
  number: number;
  markup: string;
  notes: string;
}

/** The pages that a deck shows, in the order of their names. Drafts and hidden pages are left out. */
export function deckPages(fileNames: string[], hidden: string[]): string[] {
  const hiddenSet = new Set(hidden.map((path) => path.replace(/\\/g, "/")));
  return fileNames
    .filter((name) => name.toLowerCase().endsWith(".svg") && !name.startsWith("_"))
    .map((name) => `${SVG_FOLDER}/${name}`)
    .filter((path) => !hiddenSet.has(path))
    .sort((a, b) => a.localeCompare(b, "en", { numeric: true }));
}

export function hiddenSlides(deckJson: string): string[] {
  const deck = parseJson(deckJson);
  if (!isRecord(deck) || !Array.isArray(deck.hiddenSlides)) return [];
  return deck.hiddenSlides.filter((path): path is string => typeof path === "string");
}

/**
 * The notes of each page. A section's heading names the page by its file name or its number:
 * "## slide_03 方法概览" or "## 3 方法概览".
 */
export function notesByPage(markdown: string, stems: string[]): string[] {
  const notes = stems.map(() => "");
  let current = -1;
  for (const line of markdown.replace(/\r\n?/g, "\n").split("\n")) {
    const heading = /^##\s+(\S+)/.exec(line);
    if (heading) {
      const name = heading[1]!.replace(/\.svg$/i, "");
      const byStem = stems.indexOf(name);
      current = byStem >= 0 ? byStem : /^\d+$/.test(name) ? Number(name) - 1 : -1;
      continue;
    }
    if (current >= 0 && current < notes.length) notes[current] += `${line}\n`;
  }
  return notes.map((text) => text.trim());
}

export const stemOf = (path: string) => path.slice(path.lastIndexOf("/") + 1).replace(/\.svg$/i, "");
