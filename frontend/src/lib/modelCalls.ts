// The model calls the page's own agents make, passed in so that the agents run without a window, a core or a model.

import { extractJsonBlock } from "./modelReply";
import { parseJson } from "./values";
import type { completeChat, streamChat } from "@/native/chat";

export interface ModelCalls {
  completeChat: typeof completeChat;
  streamChat: typeof streamChat;
}

/** One run of an agent. The signal stops whichever call is under way. */
export interface ModelRun<Calls extends ModelCalls = ModelCalls> {
  services: Calls;
  signal: AbortSignal;
}

/** What a stopped agent throws; the views say it stopped rather than that it failed. */
export const STOPPED = "已停止生成";

export class StoppedError extends Error {
  constructor() {
    super(STOPPED);
    this.name = "StoppedError";
  }
}

export const isStopped = (error: unknown) => error instanceof StoppedError;

/** Throws the stop when the signal has fired. */
export function checkStopped(signal: AbortSignal) {
  if (signal.aborted) throw new StoppedError();
}

/** A short question to the fast model. `value` is undefined when the call or its JSON failed; only a stop throws. */
export async function askForJson({ services, signal }: ModelRun, system: string, user: string) {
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
    /** The reply itself, for an answer that holds no JSON. */
    text: reply?.content ?? "",
    truncated: reply?.truncated ?? false,
  };
}
