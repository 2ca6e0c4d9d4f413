// A single question to the template agent, in a session that is gone afterwards.

import { sleep } from "@/lib/abort";
import {
  abortSession,
  createSession,
  deleteSession,
  ensureAgentStarted,
  listMessages,
  sendPrompt,
} from "@/native/agent";

const POLL_MS = 750;
const LIMIT_MS = 180_000;
const UNFINISHED = ["unknown", "tool-calls"];

async function awaitAnswer(workspaceDir: string, sessionId: string, signal: AbortSignal): Promise<string> {
  const deadline = Date.now() + LIMIT_MS;
  while (Date.now() < deadline) {
    await sleep(POLL_MS, signal);
    const reply = (await listMessages(workspaceDir, sessionId)).findLast(({ info }) => info.role === "assistant");
    const { error, finish } = reply?.info ?? {};
    if (error) throw new Error(error.data?.message ?? error.message ?? "OpenCode 套版失败");
    if (!reply || !finish || UNFINISHED.includes(finish)) continue;
    return reply.parts.flatMap(({ type, text }) => (type === "text" && text) || []).join("\n");
  }
  throw new Error("OpenCode 套版超时");
}

export async function askTemplateAgent(workspaceDir: string, text: string, signal: AbortSignal): Promise<string> {
  const status = await ensureAgentStarted();
  if (!status.healthy) throw new Error(status.error ?? "OpenCode 尚未就绪");
  signal.throwIfAborted();
  const { id } = await createSession(workspaceDir, "LaTeX 套版", false);
  try {
    await sendPrompt(workspaceDir, id, { agentId: "latex-template", text, modelTier: "pro" });
    return await awaitAnswer(workspaceDir, id, signal);
  } finally {
    // A failure to tidy up must not hide the answer, or the reason why there is none.
    await abortSession(workspaceDir, id).catch(() => {});
    await deleteSession(workspaceDir, id).catch(() => {});
  }
}
