// What the reading agents need from outside. It is passed in, so they run without a window, a core or a model.

import { untilAborted } from "@/lib/abort";
import type { ModelCalls, ModelRun } from "@/lib/modelCalls";
import { isFiniteNumber } from "@/lib/values";
import type { embed } from "@/native/chat";
import type { ChunkHit, LibraryPaper, searchChunks } from "@/native/library";
import type { verifyDoi } from "@/native/literature";
import type { extractPageTexts } from "@/pdf";

export { askForJson } from "@/lib/modelCalls";

export interface Services extends ModelCalls {
  embed: typeof embed;
  searchChunks: typeof searchChunks;
  verifyDoi: typeof verifyDoi;
  extractPageTexts: typeof extractPageTexts;
}

/** One run of an agent. The signal stops whichever call is under way. */
export type Run = ModelRun<Services>;

export interface Evidence {
  paper: LibraryPaper;
  page: number;
  text: string;
  score: number;
  /** The whole chunk, for evidence from the library's index. */
  sourceText?: string;
}

/** Searches by meaning as well when the query can be embedded, and by its words alone when not. */
export async function retrieveChunks(
  run: Run,
  query: string,
  papers: LibraryPaper[],
  topK: number,
): Promise<ChunkHit[]> {
  const { services, signal } = run;
  const [vector] = await untilAborted(
    services.embed([query]).catch(() => []),
    signal,
  );
  const queryEmbedding = vector?.length && vector.every(isFiniteNumber) ? vector : null;
  const paperIds = papers.map((paper) => paper.id);
  return untilAborted(services.searchChunks(query, { paperIds, topK, queryEmbedding }), signal);
}
