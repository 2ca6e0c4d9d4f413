// One reply of the assistant: rounds of asking the model and running the tools that it calls.

import { errorText } from "@/lib/errors";
import { streamChat, toolTurn, type ChatMessage, type ModelTier, type ToolCall } from "@/native/chat";
import type { Workspace } from "../session/workspace";
import type { Message, Step } from "./messages";
import { ASSISTANT_ROLE, NO_TOOLS_RULES, situationText, TOOL_RULES, withQuote } from "./prompts";
import { assistantFiles, excerpt, findingText, prepareCall, TOOL_DEFINITIONS, type ToolContext } from "./tools";

export interface Turn extends ToolContext {
  /** Ends with the user's question. */
  history: Message[];
  modelTier: ModelTier;
  signal: AbortSignal;
  update: (change: (reply: Message) => Partial<Message>) => void;
}

const MAX_ROUNDS = 10;
const TEMPERATURE = 0.25;
const MAX_HISTORY = 16;
const MAX_LISTED_FILES = 200;
const LINES_BEFORE_CURSOR = 150;

function situation(workspace: Workspace): string {
  const { buffers, build, view } = workspace;
  const path = buffers.store.getState().active ?? "";
  const { line } = view.getState().cursor;
  const text = assistantFiles(workspace).includes(path) ? buffers.get(path)?.text : undefined;
  const findings = build.store.getState().report?.findings ?? [];
  return situationText({
    manuscript: build.manuscript ?? "",
    files: assistantFiles(workspace).slice(0, MAX_LISTED_FILES),
    shown: text === undefined ? null : { path, line, text: excerpt(text, line - LINES_BEFORE_CURSOR) },
    errors: findings.filter(({ severity }) => severity === "error").map(findingText),
  });
}

function conversation({ history, workspace }: Turn, rules: string): ChatMessage[] {
  const said = history
    .slice(-MAX_HISTORY)
    .map(({ role, content, quote, images }) => ({ role, content: withQuote(content, quote), images }))
    .filter(({ content }) => content !== "");
  return [{ role: "system", content: `${ASSISTANT_ROLE}\n${rules}\n\n${situation(workspace)}` }, ...said];
}

/** A turn with tools takes messages in the gateway's own form. */
function forGateway({ role, content, images = [] }: ChatMessage): object {
  const pictures = images.map((url) => ({ type: "image_url", image_url: { url } }));
  return { role, content: pictures.length > 0 ? [{ type: "text", text: content }, ...pictures] : content };
}

const appended = (old: string | undefined, more: string) => [old, more.trim()].filter(Boolean).join("\n\n");

/** A failure is an answer too: the model reads it and can try another way. */
async function answerCall(call: ToolCall, turn: Turn): Promise<object> {
  const { title, run } = prepareCall(call);
  turn.update(({ steps = [] }) => ({ steps: [...steps, { title, state: "running" }] }));
  const [state, content] = await run(turn).then<[Step["state"], string], [Step["state"], string]>(
    (result) => ["done", result],
    (error) => ["failed", `失败: ${errorText(error)}`],
  );
  turn.update(({ steps = [] }) => ({ steps: steps.with(-1, { title, state }) }));
  return { role: "tool", tool_call_id: call.id, content };
}

async function answerWithoutTools(turn: Turn) {
  const show = ({ content, reasoning }: { content: string; reasoning: string }) =>
    turn.update(() => ({ content, reasoning }));
  const { modelTier, signal } = turn;
  show(await streamChat(conversation(turn, NO_TOOLS_RULES), { modelTier, signal, onProgress: show }));
}

export async function runTurn(turn: Turn) {
  const { modelTier, signal } = turn;
  const messages = conversation(turn, TOOL_RULES).map(forGateway);
  for (let round = 0; round < MAX_ROUNDS; round++) {
    const answer = await toolTurn(messages, TOOL_DEFINITIONS, { modelTier, signal, temperature: TEMPERATURE });
    if (answer.tools_unsupported) return answerWithoutTools(turn);
    turn.update(({ content, reasoning }) => ({
      content: appended(content, answer.content),
      reasoning: appended(reasoning, answer.reasoning),
    }));
    if (answer.tool_calls.length === 0) {
      if (answer.truncated) throw new Error("回答超出长度上限，已被截断");
      return;
    }
    if (answer.assistant_message) messages.push(answer.assistant_message);
    for (const call of answer.tool_calls) {
      signal.throwIfAborted();
      messages.push(await answerCall(call, turn));
    }
  }
  throw new Error(`已达到 ${MAX_ROUNDS} 轮工具调用的上限，可以让助手继续`);
}
