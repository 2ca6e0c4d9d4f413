// Calls to the language models: one answer, a streamed answer, a turn with tools, and embeddings. Every chat call
// takes an AbortSignal; the request ids and the three stream events stay inside this file.

import { invoke, nativeEvent } from "./bridge";

export type ModelTier = "fast" | "pro";
export type TaskProfile = "micro_json" | "tool_loop" | "synthesis" | "long_review" | "tikz_code";

export interface ChatMessage {
  role: "system" | "user" | "assistant";
  content: string;
  /** Data URLs. */
  images?: string[];
}

export interface ChatOptions {
  modelTier?: ModelTier;
  customModel?: string;
  temperature?: number;
  maxTokens?: number;
  taskProfile?: TaskProfile;
  signal?: AbortSignal;
}

export interface StreamOptions extends ChatOptions {
  requireImages?: boolean;
  /** Receives all the text so far, each time more has arrived. */
  onProgress?: (sofar: { content: string; reasoning: string }) => void;
}

export interface ChatAnswer {
  content: string;
  reasoning: string;
  /** "cancelled" for a stream that was stopped; `content` is then the part that had arrived. */
  finishReason: string | null;
  truncated: boolean;
}

export interface ToolCall {
  id: string;
  name: string;
  /** JSON text, as the model wrote it. */
  arguments: string;
}

export interface ToolTurn {
  content: string;
  reasoning: string;
  tool_calls: ToolCall[];
  /** To be appended to the history; null when the gateway refused the tools. */
  assistant_message: object | null;
  tools_unsupported: boolean;
  used_model: string;
  finish_reason: string | null;
  truncated: boolean;
}

interface Completion {
  content: string;
  reasoning_content: string | null;
  finish_reason: string | null;
  truncated: boolean;
}

interface StreamDone {
  request_id: string;
  finish_reason: string | null;
  full_content: string;
  full_reasoning: string;
  truncated: boolean;
}

export const CANCELLED_MESSAGE = "请求已被用户取消";

const onChunk = nativeEvent<{ request_id: string; content: string; reasoning: string }>("llm-stream-chunk");
const onDone = nativeEvent<StreamDone>("llm-stream-done");
const onError = nativeEvent<{ request_id: string; error: string }>("llm-stream-error");

const newRequestId = (prefix: string) => `${prefix}_${crypto.randomUUID()}`;

/** Waits for `work`; when the signal fires first, stops the request and settles as `whenCancelled` does. */
function cancellable<T>(requestId: string, work: Promise<T>, whenCancelled: () => T, signal?: AbortSignal) {
  return new Promise<T>((resolve, reject) => {
    const cancel = () => {
      // The caller has moved on, so a failure to stop the request is of no interest to it.
      invoke("llm_cancel_stream", { requestId }).catch(() => {});
      resolve(Promise.resolve().then(whenCancelled));
    };
    signal?.addEventListener("abort", cancel, { once: true });
    work.then(resolve, reject).finally(() => signal?.removeEventListener("abort", cancel));
  });
}

function failCancelled(): never {
  throw new Error(CANCELLED_MESSAGE);
}

async function request<Reply>(command: string, idPrefix: string, args: object, options: ChatOptions) {
  if (options.signal?.aborted) failCancelled();
  const requestId = newRequestId(idPrefix);
  const reply = invoke<Reply>(command, {
    ...args,
    modelTier: options.modelTier ?? "fast",
    customModel: options.customModel ?? null,
    temperature: options.temperature ?? null,
    maxTokens: options.maxTokens ?? null,
    taskProfile: options.taskProfile ?? null,
    requestId,
  });
  return cancellable(requestId, reply, failCancelled, options.signal);
}

/** One whole answer. Fails with CANCELLED_MESSAGE when the signal fires. */
export async function completeChat(messages: ChatMessage[], options: ChatOptions = {}): Promise<ChatAnswer> {
  const reply = await request<Completion>("llm_chat_complete", "llm_complete", { messages }, options);
  return {
    content: reply.content,
    reasoning: reply.reasoning_content ?? "",
    finishReason: reply.finish_reason,
    truncated: reply.truncated,
  };
}

/** Messages and tools go to the gateway as they are. Fails with CANCELLED_MESSAGE when the signal fires. */
export function toolTurn(messages: object[], tools: object[], options: ChatOptions = {}) {
  return request<ToolTurn>("llm_tool_turn", "llm_tool", { messages, tools }, { taskProfile: "tool_loop", ...options });
}

function startStream(requestId: string, messages: ChatMessage[], options: StreamOptions) {
  return invoke("llm_chat_stream", {
    request: {
      request_id: requestId,
      messages,
      model_tier: options.modelTier ?? "fast",
      custom_model: options.customModel,
      temperature: options.temperature,
      max_tokens: options.maxTokens,
      task_profile: options.taskProfile,
      require_images: options.requireImages,
    },
  });
}

/** A streamed answer. When the signal fires it resolves with what has arrived. */
export async function streamChat(messages: ChatMessage[], options: StreamOptions = {}): Promise<ChatAnswer> {
  const requestId = newRequestId("llm");
  const sofar = { content: "", reasoning: "" };
  const partial = (): ChatAnswer => ({ ...sofar, finishReason: "cancelled", truncated: false });

  let finish!: (answer: ChatAnswer) => void;
  let fail!: (error: unknown) => void;
  const answer = new Promise<ChatAnswer>((resolve, reject) => ([finish, fail] = [resolve, reject]));

  const listeners = await Promise.all([
    onChunk((chunk) => {
      if (chunk.request_id !== requestId) return;
      sofar.content += chunk.content;
      sofar.reasoning += chunk.reasoning;
      options.onProgress?.({ ...sofar });
    }),
    onDone((done) => {
      if (done.request_id !== requestId) return;
      finish({
        content: done.full_content || sofar.content,
        reasoning: done.full_reasoning || sofar.reasoning,
        finishReason: done.finish_reason,
        truncated: done.truncated,
      });
    }),
    onError(({ request_id, error }) => {
      if (request_id === requestId) fail(new Error(error));
    }),
  ]);
  try {
    if (options.signal?.aborted) return partial();
    startStream(requestId, messages, options).catch(fail);
    return await cancellable(requestId, answer, partial, options.signal);
  } finally {
    listeners.forEach((unlisten) => unlisten());
  }
}

/** One vector per text. */
export async function embed(texts: string[]): Promise<number[][]> {
  return texts.length === 0 ? [] : invoke("llm_embed", { texts, model: null });
}
