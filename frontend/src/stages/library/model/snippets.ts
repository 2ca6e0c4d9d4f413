// Showing a full-text hit: the stretch of its chunk that holds the query, with the query's words marked.

import { unique } from "@/lib/values";
import type { ChunkHit } from "@/native/library";

const segmenter = new Intl.Segmenter("zh", { granularity: "word" });
const LEAD_CHARS = 50;
const SNIPPET_CHARS = 260;
/** The score of the opening chunks that a search falls back to when nothing matches. */
const FALLBACK_SCORE = 0.1;

export const isRealHit = (hit: ChunkHit) => hit.score !== FALLBACK_SCORE;

const literally = (text: string) => text.replace(/[\\^$.*+?()[\]{}|]/g, "\\$&");

export interface Snippet {
  /** Plain and marked text in turn, beginning with plain. */
  parts: string[];
  /** From the first match to the end of its sentence, for finding the place on the page. */
  quote: string;
}

export function snippetOf(chunk: string, query: string): Snippet {
  const text = chunk.replace(/\s+/g, " ");
  const words = [...segmenter.segment(query)].filter((part) => part.isWordLike).map((part) => part.segment);
  const phrase = literally(query.trim());
  const pattern = new RegExp(`(${unique([phrase, ...words.map(literally)]).join("|")})`, "i");
  const phraseAt = text.search(new RegExp(phrase, "i"));
  const first = Math.max(0, phraseAt >= 0 ? phraseAt : text.search(pattern));
  const from = Math.max(0, first - LEAD_CHARS);
  const shown = text.slice(from, from + SNIPPET_CHARS);
  return {
    parts: `${from > 0 ? "…" : ""}${shown}${from + SNIPPET_CHARS < text.length ? "…" : ""}`.split(pattern),
    quote: text.slice(first, first + 120).split(/[.!?] |[。！？]/)[0]!,
  };
}
