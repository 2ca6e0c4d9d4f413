// Work that the agent's tools hand to the page because only a browser can do it.

import { invoke, nativeEvent } from "./bridge";

export interface RenderRequest {
  call_id: string;
  kind: string;
  workspace_dir: string;
  args: Record<string, unknown>;
}

export const onRenderRequest = nativeEvent<RenderRequest>("nerith-mcp-bridge-request");

export const replyRendered = (callId: string, payload: unknown) =>
  invoke("nerith_mcp_bridge_reply", { callId, ok: true, payload, error: null });
export const replyRenderFailed = (callId: string, error: string) =>
  invoke("nerith_mcp_bridge_reply", { callId, ok: false, payload: null, error });
