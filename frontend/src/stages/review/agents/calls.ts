// The model calls of the review agents: what they need from outside, and one streamed call that turns a stop into
// the stop error, whichever way the call noticed it.

import { checkStopped, StoppedError, type ModelCalls, type ModelRun } from "@/lib/modelCalls";
import type { ChatAnswer, ModelTier, TaskProfile } from "@/native/chat";
import type { searchChunks } from "@/native/library";
import type { searchPapers } from "@/native/literature";

export interface ReviewServices extends ModelCalls {
  searchChunks: typeof searchChunks;
  searchPapers: typeof searchPapers;
}

export type ReviewRun = ModelRun<ReviewServices>;

export interface CallOptions {
  tier: ModelTier;
  temperature: number;
  profile: TaskProfile;
  /** Receives the number of characters streamed so far. */
  onProgress?: (characters: number) => void;
}

/** One streamed call; throws the stop error when stopped, and the call's own error when it fails. */
export async function streamCall(
  run: ReviewRun,
  system: string,
  user: string,
  options: CallOptions,
): Promise<ChatAnswer> {
  checkStopped(run.signal);
  try {
    const answer = await run.services.streamChat(
      [
        { role: "system", content: system },
        { role: "user", content: user },
      ],
      {
        modelTier: options.tier,
        temperature: options.temperature,
        taskProfile: options.profile,
        signal: run.signal,
        onProgress: options.onProgress && ((sofar) => options.onProgress!(sofar.content.length)),
      },
    );
    checkStopped(run.signal);
    return answer;
  } catch (error) {
    if (run.signal.aborted) throw new StoppedError();
    throw error;
  }
}

/** Fills the {name} slots of a prompt file; a slot without a value becomes empty. */
export function fill(template: string, values: Record<string, string>): string {
  return template.replace(/\{(\w+)\}/g, (slot, name: string) => (name in values ? values[name]! : slot)).trim();
}
