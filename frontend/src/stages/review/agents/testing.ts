// A scripted model for the agents' tests: each call is answered by a function of what it was sent.

import { vi } from "vitest";
import type { ChatAnswer, ChatMessage, StreamOptions } from "@/native/chat";
import type { ReviewRun, ReviewServices } from "./calls";

export const said = (content: string, truncated = false): ChatAnswer => ({
  content,
  reasoning: "",
  finishReason: "stop",
  truncated,
});

type Reply = (user: string, system: string) => string | ChatAnswer | Promise<string | ChatAnswer>;

export function scriptedRun(reply: Reply, services: Partial<ReviewServices> = {}, abort = new AbortController()) {
  const streamChat = vi.fn(async (messages: ChatMessage[], options: StreamOptions = {}) => {
    const answer = await reply(messages[1]!.content, messages[0]!.content);
    const full = typeof answer === "string" ? said(answer) : answer;
    options.onProgress?.({ content: full.content, reasoning: "" });
    return full;
  });
  const refuse = () => Promise.reject(new Error("unavailable"));
  const all: ReviewServices = {
    streamChat,
    completeChat: refuse,
    searchChunks: refuse,
    searchPapers: refuse,
    ...services,
  };
  const run: ReviewRun = { services: all, signal: abort.signal };
  return { run, abort, streamChat };
}
