// What the reading agents need from outside. It is passed in, so they run without a window, a core or a model.

import { untilAborted } from "@/lib/abort";
import { extractJsonBlock } from "@/lib/modelReply";
import { isFiniteNumber, parseJson } from "@/lib/values";
import type { completeChat, embed, streamChat } from "@/native/chat";
import type { ChunkHit, LibraryPaper, searchChunks } from "@/native/library";
import type { verifyDoi } from "@/native/literature";
import type { extractPageTexts } from "@/pdf";

export interface Services {
  completeChat: typeof completeChat;
  streamChat: typeof streamChat;
  embed: typeof embed;
  searchChunks: typeof searchChunks;
  verifyDoi: typeof verifyDoi;
  extractPageTexts: typeof extractPageTexts;
}

/** One run of an agent. The signal stops whichever call is under way. */
export interface Run {
  services: Services;
  signal: AbortSignal;
}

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

/** A short question to the fast model. `value` is undefined when the call or its JSON failed; only a stop throws. */
export async function askForJson({ services, signal }: Run, system: string, user: string) {
  const reply = await services
    .completeChat(
      [
        { role: "system", content: system },
        { role: "user", content: user },
      ],
      { modelTier: "fast", temperature: 0.1, taskProfile: "micro_json", signal },
    )
    .catch(() => null);
  signal.throwIfAborted();
  return {
    value: reply ? parseJson(extractJsonBlock(reply.content)) : undefined,
    truncated: reply?.truncated ?? false,
  };
}
