// Reading a session's messages: its turns, what was said, how it ended, how full its context is and what is left to do.

import type { AgentError, AgentMessage, MessagePart, Todo } from "@/native/agentRecords";

/** A message of the user, and the agent's messages in answer to it. */
export interface Turn {
  request: AgentMessage;
  replies: AgentMessage[];
}

export const INTERRUPTED = "智能体意外中断，本轮没有完成。之前的对话都已保留。";

export function turnsOf(messages: AgentMessage[]): Turn[] {
  const turns: Turn[] = [];
  for (const message of messages) {
    if (message.info.role === "user") turns.push({ request: message, replies: [] });
    else turns.at(-1)?.replies.push(message);
  }
  return turns;
}

export const isSpoken = (part: MessagePart) => part.type === "text" && !part.synthetic && !part.ignored;

export function spokenText({ parts }: AgentMessage): string {
  return parts.flatMap((part) => (isSpoken(part) && part.text) || []).join("\n\n");
}

export function imagesOf({ parts }: AgentMessage): string[] {
  return parts.flatMap(({ type, url }) => (type === "file" && url?.startsWith("data:image/") ? url : []));
}

export const isCompaction = ({ parts }: AgentMessage) => parts.some(({ type }) => type === "compaction");

/** The last message that the user wrote; the agent also writes some in the user's name. */
export function lastRequest(messages: AgentMessage[]): AgentMessage | undefined {
  return messages.findLast((message) => message.info.role === "user" && message.parts.some(isSpoken));
}

export const wasStopped = (error: AgentError | null | undefined) => error?.name === "MessageAbortedError";

/** Why the last turn of a session that is no longer running failed; null when it did not. */
export function failureOf(messages: AgentMessage[], reported: AgentError | null): string | null {
  const last = messages.at(-1)?.info;
  const error = last?.error ?? reported;
  if (wasStopped(error)) return null;
  if (error) return error.data?.message ?? error.message ?? error.name ?? "智能体运行出错";
  return last && (last.role === "user" || !last.time.completed) ? INTERRUPTED : null;
}

/** The tokens that the next request starts from. After a compaction that is only the summary. */
export function contextTokens(messages: AgentMessage[]): number {
  const { tokens, summary } = messages.findLast(({ info }) => info.tokens?.output)?.info ?? {};
  if (!tokens) return 0;
  return summary === true ? tokens.output : tokens.input + tokens.cache.read + tokens.output + tokens.reasoning;
}

export function toolCalls(messages: AgentMessage[]): MessagePart[] {
  return messages.flatMap(({ parts }) => parts.filter(({ type }) => type === "tool"));
}

/** Each call of the to-do tool states the whole list, so the last one holds, and survives a restart. */
export function todosOf(messages: AgentMessage[]): Todo[] {
  const call = toolCalls(messages).findLast(({ tool, state }) => tool === "todowrite" && state?.status === "completed");
  const todos = call?.state?.input?.todos;
  return Array.isArray(todos) ? todos : [];
}

/** The session in which a delegated task runs. */
export function subSessionOf({ tool, state }: MessagePart): string | undefined {
  const id = state?.metadata?.sessionId;
  return tool === "task" && typeof id === "string" ? id : undefined;
}

/** A session's tool calls in order, each delegated task followed by the calls of its sub-agent. */
export function toolCallsWithDelegated(allMessages: AgentMessage[], sessionId: string): MessagePart[] {
  const calls = toolCalls(allMessages);
  const visited = new Set<string>();
  function callsIn(id: string | undefined): MessagePart[] {
    if (!id || visited.has(id)) return [];
    visited.add(id);
    return calls.filter(({ sessionID }) => sessionID === id).flatMap((call) => [call, ...callsIn(subSessionOf(call))]);
  }
  return callsIn(sessionId);
}
