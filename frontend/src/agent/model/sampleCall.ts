// A finished tool call, for tests.

import type { MessagePart, ToolState } from "@/native/agentRecords";

export function sampleCall(tool: string, state: Partial<ToolState>): MessagePart {
  return { id: "p", sessionID: "s", messageID: "m", type: "tool", tool, state: { status: "completed", ...state } };
}
