import { expect, test } from "vitest";
import { CANCELLED_MESSAGE, completeChat, streamChat, type ChatMessage } from "./chat";
import { installScriptedBridge } from "./scriptedBridge";

const QUESTION: ChatMessage[] = [{ role: "user", content: "hi" }];

/** A core that sends these events before it even answers the command. */
function coreThatStreams(events: [name: string, payload: object][]) {
  const core = installScriptedBridge({
    llm_chat_stream({ request }) {
      const { request_id } = request! as { request_id: string };
      for (const [name, payload] of events) core.emit(`llm-stream-${name}`, { request_id, ...payload });
    },
    llm_cancel_stream() {},
  });
  return core;
}

test("a stream takes only its own events, and only its first ending", async () => {
  const core = coreThatStreams([
    ["chunk", { request_id: "other", content: "x", reasoning: "" }],
    ["error", { request_id: "other", error: "not ours" }],
    ["chunk", { content: "你", reasoning: "想" }],
    ["chunk", { content: "好", reasoning: "" }],
    ["done", { full_content: "", full_reasoning: "", finish_reason: "length", truncated: true }],
    ["error", { error: "too late" }],
  ]);
  const seen: string[] = [];
  const answer = await streamChat(QUESTION, { onProgress: ({ content }) => seen.push(content) });
  expect(seen).toEqual(["你", "你好"]);
  expect(answer).toEqual({ content: "你好", reasoning: "想", finishReason: "length", truncated: true });
  expect(core.listeners.size).toBe(0);
});

test("a stream fails with the core's text", async () => {
  coreThatStreams([["error", { error: "余额不足" }]]);
  await expect(streamChat(QUESTION)).rejects.toThrow("余额不足");
});

test("stopping a stream keeps what has arrived and stops the request", async () => {
  const core = coreThatStreams([["chunk", { content: "一半", reasoning: "" }]]);
  const stop = new AbortController();
  const answer = await streamChat(QUESTION, { signal: stop.signal, onProgress: () => setTimeout(() => stop.abort()) });
  expect(answer).toMatchObject({ content: "一半", finishReason: "cancelled" });
  expect(core.calls).toEqual(["llm_chat_stream", "llm_cancel_stream"]);
});

test("stopping a completion fails it at once and cancels it by its id", async () => {
  const ids: unknown[] = [];
  installScriptedBridge({
    llm_chat_complete: ({ requestId }) => new Promise(() => ids.push(requestId)),
    llm_cancel_stream: ({ requestId }) => ids.push(requestId),
  });
  const stop = new AbortController();
  const answer = completeChat(QUESTION, { signal: stop.signal });
  stop.abort();
  await expect(answer).rejects.toThrow(CANCELLED_MESSAGE);
  expect(ids).toEqual([expect.stringMatching(/^llm_complete_/), ids[0]]);
});
