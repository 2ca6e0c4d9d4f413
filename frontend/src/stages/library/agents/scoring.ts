// Evidence from the library's index: the fast model rates the chunks that a search found and quotes from them.

import { normaliseScore } from "@/lib/modelReply";
import { isRecord } from "@/lib/values";
import type { ChunkHit, LibraryPaper } from "@/native/library";
import { SCORE_CHUNKS } from "./prompts";
import { askForJson, retrieveChunks, type Evidence, type Run } from "./services";

const MAX_CHUNKS = 20;
const RELEVANT_FROM = 4;
const UNRATED_SCORE = 3;
const UNKNOWN_SCORE = 6;

interface ScoredEvidence {
  chunk: ChunkHit;
  relevanceScore: number;
  groundedExcerpt: string;
}

/** An excerpt that the chunk does not contain was made up, and the whole chunk stands in for it. */
function scored(chunk: ChunkHit, relevanceScore: number, excerpt?: unknown): ScoredEvidence {
  const quoted = typeof excerpt === "string" ? excerpt.trim() : "";
  return { chunk, relevanceScore, groundedExcerpt: quoted && chunk.snippet.includes(quoted) ? quoted : chunk.snippet };
}

function readScores(reply: unknown, chunks: ChunkHit[]): ScoredEvidence[] {
  if (isRecord(reply) && Array.isArray(reply.items)) {
    const rated = chunks.map((chunk) => scored(chunk, UNRATED_SCORE));
    for (const item of reply.items.filter(isRecord)) {
      const [index, score] = [Number(item.index ?? item.i) - 1, item.score ?? item.s];
      if (!chunks[index] || typeof score !== "number") continue;
      rated[index] = scored(chunks[index], normaliseScore(score), item.excerpt ?? item.e);
    }
    return rated;
  }
  if (isRecord(reply) && typeof reply.score === "number") {
    const best = normaliseScore(reply.score);
    return chunks.map((chunk, index) => scored(chunk, index === 0 ? best : Math.max(1, best - 1), reply.excerpt));
  }
  return chunks.map((chunk) => scored(chunk, UNKNOWN_SCORE));
}

async function scoreChunks(run: Run, question: string, chunks: ChunkHit[]): Promise<ScoredEvidence[]> {
  if (chunks.length === 0) return [];
  const candidates = chunks.map(
    ({ paper_title, page_num, snippet }, index) =>
      `[${index + 1}] (paper: ${paper_title.slice(0, 60)}, p.${page_num})\n${snippet.slice(0, 520)}`,
  );
  const user = `Question: ${question}\n\nCandidate Chunks:\n${candidates.join("\n\n")}`;
  const rated = readScores((await askForJson(run, SCORE_CHUNKS, user)).value, chunks);
  rated.sort((a, b) => b.relevanceScore - a.relevanceScore);
  const relevant = rated.filter(({ relevanceScore }) => relevanceScore >= RELEVANT_FROM);
  return relevant.length > 0 ? relevant : rated;
}

export async function evidenceFromIndex(run: Run, question: string, papers: LibraryPaper[]): Promise<Evidence[]> {
  const chunks = await retrieveChunks(run, question, papers, MAX_CHUNKS);
  const best = await scoreChunks(run, question, chunks.slice(0, MAX_CHUNKS));
  return best.slice(0, papers.length > 1 ? 12 : 10).flatMap(({ chunk, relevanceScore, groundedExcerpt }) => {
    const paper = papers.find(({ id }) => id === chunk.paper_id);
    if (!paper) return [];
    return { paper, page: chunk.page_num, text: groundedExcerpt, score: relevanceScore, sourceText: chunk.snippet };
  });
}
