// The Word assistant: one agent session per document, in a workspace of its own whose context file the editor
// rewrites before every turn. Proposed edits that keep numbers and citations are written at once, as tracked changes
// or directly by mode; the others are held back for the user to see.

import { create } from "zustand";
import { sleep } from "@/lib/abort";
import { abortSession, createSession, ensureAgentStarted, listMessages, sendPrompt } from "@/native/agent";
import { prepareWordWorkspace } from "@/native/workspace";
import { wordAssistantDrawer } from "@/storage/wordDrafts";
import { reportError } from "@/ui";
import {
  applyEdit,
  documentContext,
  invariantBreak,
  readReply,
  taskFor,
  type AssistantMode,
  type ProposedEdit,
} from "./edits";
import { useReview } from "./review";
import { currentEditor, useWordSession, wholeDocument } from "./session";

const POLL_MS = 750;
const LIMIT_MS = 180_000;
const UNFINISHED = ["unknown", "tool-calls"];

export interface EditOutcome extends ProposedEdit {
  state: "applied" | "blocked" | "missing";
  why?: string;
}

export interface AssistantTurn {
  question: string;
  mode: AssistantMode;
  answer?: string;
  edits?: EditOutcome[];
  failure?: string;
}

export const useAssistant = create(() => ({
  ...wordAssistantDrawer.read(),
  turns: [] as AssistantTurn[],
  running: null as AbortController | null,
}));

useAssistant.subscribe(({ open, mode, sessions }) => wordAssistantDrawer.write({ open, mode, sessions }));

async function sessionFor(workspaceDir: string, workspaceId: string) {
  const known = useAssistant.getState().sessions[workspaceId];
  if (known) return known;
  const { id } = await createSession(workspaceDir, "Word 写作", false);
  useAssistant.setState(({ sessions }) => ({ sessions: { ...sessions, [workspaceId]: id } }));
  return id;
}

async function awaitAnswer(workspaceDir: string, sessionId: string, after: number, signal: AbortSignal) {
  const deadline = Date.now() + LIMIT_MS;
  while (Date.now() < deadline) {
    await sleep(POLL_MS, signal);
    const messages = await listMessages(workspaceDir, sessionId);
    const reply = messages.slice(after).findLast(({ info }) => info.role === "assistant");
    const { error, finish } = reply?.info ?? {};
    if (error) throw new Error(error.data?.message ?? error.message ?? "OpenCode 写作助手失败");
    if (!reply || !finish || UNFINISHED.includes(finish)) continue;
    return reply.parts.flatMap(({ type, text }) => (type === "text" && text) || []).join("\n");
  }
  throw new Error("OpenCode 写作助手超时");
}

function settle(edits: ProposedEdit[], mode: AssistantMode): EditOutcome[] {
  const editor = currentEditor();
  const { author } = useReview.getState();
  return edits.map((edit) => {
    const why = invariantBreak(edit);
    if (why) return { ...edit, state: "blocked", why };
    if (!editor || !applyEdit(editor, edit, mode === "留痕", author)) {
      return { ...edit, state: "missing", why: "文稿中找不到这段原文" };
    }
    return { ...edit, state: "applied" };
  });
}

function updateLast(change: Partial<AssistantTurn>) {
  useAssistant.setState(({ turns }) => ({ turns: [...turns.slice(0, -1), { ...turns.at(-1)!, ...change }] }));
}

export async function ask(question: string) {
  const { document } = useWordSession.getState();
  const editor = currentEditor();
  if (!document || !editor || useAssistant.getState().running) return;
  const { mode } = useAssistant.getState();
  const controller = new AbortController();
  useAssistant.setState(({ turns }) => ({ turns: [...turns, { question, mode }], running: controller }));
  let workspaceDir = "";
  let sessionId = "";
  try {
    const status = await ensureAgentStarted();
    if (!status.healthy) throw new Error(status.error ?? "OpenCode 尚未就绪");
    await wholeDocument();
    workspaceDir = await prepareWordWorkspace(document.workspaceId, documentContext(editor, document.fileName));
    sessionId = await sessionFor(workspaceDir, document.workspaceId);
    const before = (await listMessages(workspaceDir, sessionId)).length;
    await sendPrompt(workspaceDir, sessionId, {
      agentId: "word-copilot",
      text: taskFor(mode, question),
      modelTier: "pro",
    });
    const { prose, edits } = readReply(await awaitAnswer(workspaceDir, sessionId, before, controller.signal));
    updateLast({ answer: prose, edits: mode === "问答" ? [] : settle(edits, mode) });
  } catch (error) {
    if (controller.signal.aborted) updateLast({ failure: "已停止" });
    else {
      updateLast({ failure: error instanceof Error ? error.message : String(error) });
      reportError("写作助手失败: ", error);
    }
    if (sessionId) await abortSession(workspaceDir, sessionId).catch(() => {});
  } finally {
    useAssistant.setState({ running: null });
  }
}

export function stop() {
  useAssistant.getState().running?.abort();
}
