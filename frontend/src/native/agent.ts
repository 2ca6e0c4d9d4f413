// The agent: its runtime, its sessions and its event stream. The core passes the agent server's records through
// unchanged; their shapes are in agentRecords.ts.

import type {
  AgentEvent,
  AgentMessage,
  AgentSession,
  PermissionRequest,
  QuestionRequest,
  SessionStatus,
} from "./agentRecords";
import { invoke, nativeEvent, type NativeEvent } from "./bridge";
import type { ModelTier } from "./chat";

export interface AgentSkill {
  name: string;
  description: string;
  location: string;
  scope: "builtin" | "workspace";
}

export interface AgentRuntimeStatus {
  running: boolean;
  healthy: boolean;
  version: string | null;
  binary_path: string | null;
  binary_source: "bundled" | "appdata" | "system_path" | "missing";
  port: number | null;
  mcp_port: number | null;
  mcp_connected: boolean;
  allow_expert_bash: boolean;
  model_pro: string;
  model_fast: string;
  model_pro_context_limit: number;
  model_fast_context_limit: number;
  model_context_limits: Record<string, number>;
  base_url: string;
  has_api_key: boolean;
  skills: AgentSkill[];
  error: string | null;
}

export type AgentId =
  "lit-researcher" | "lit-assistant" | "paper-build" | "paper-plan" | "latex-template" | "word-copilot" | "zelmar-ppt";

export interface ExploreFilters {
  projectId?: string;
  yearFrom?: number | null;
  yearTo?: number | null;
  onlyOaPdf?: boolean;
  excludePreprints?: boolean;
  sources?: string[] | null;
}

export interface AgentPrompt {
  agentId: AgentId;
  text: string;
  modelTier: ModelTier;
  system?: string | null;
  /** Reaches the agent as a synthetic part of the user's message. */
  turnContext?: string | null;
  /** Data URLs. */
  images?: string[] | null;
  exploreFilters?: ExploreFilters | null;
}

export type PermissionResponse = "once" | "always" | "reject";

async function invokeForList<Item>(command: string, args: object): Promise<Item[]> {
  const reply = await invoke<unknown>(command, args);
  return Array.isArray(reply) ? reply : [];
}

export const ensureAgentStarted = () =>
  invoke<AgentRuntimeStatus>("opencode_ensure_started", { allowExpertBash: null });
/** Restarts the agent. Null keeps the current permission setting. */
export const reloadAgentConfig = (allowExpertBash: boolean | null = null) =>
  invoke<AgentRuntimeStatus>("opencode_reload_config", { allowExpertBash });
export const stopAgent = () => invoke("opencode_stop");

export const listSessions = (workspaceDir: string) =>
  invokeForList<AgentSession>("opencode_session_list", { workspaceDir });
export const createSession = (workspaceDir: string, title: string | null, activateMcp = true) =>
  invoke<AgentSession>("opencode_session_create", { workspaceDir, title, activateMcp });
export const deleteSession = (workspaceDir: string, sessionId: string) =>
  invoke("opencode_session_delete", { workspaceDir, sessionId });
/** A new session holding everything before the user message `messageId`. */
export const forkSession = (workspaceDir: string, sessionId: string, messageId: string, title: string) =>
  invoke<AgentSession>("opencode_fork_paper_session", { workspaceDir, sessionId, messageId, title });
/** By session id; an idle session may be missing. */
export const getSessionStatuses = (workspaceDir: string) =>
  invoke<Record<string, SessionStatus>>("opencode_session_status", { workspaceDir });
export const listMessages = (workspaceDir: string, sessionId: string) =>
  invokeForList<AgentMessage>("opencode_session_messages", { workspaceDir, sessionId });

/** Resolves once the prompt is accepted; the turn itself arrives through `onAgentEvent`. */
export const sendPrompt = (workspaceDir: string, sessionId: string, prompt: AgentPrompt) =>
  invoke("opencode_send_prompt", { workspaceDir, sessionId, ...prompt });
export const abortSession = (workspaceDir: string, sessionId: string) =>
  invoke("opencode_abort_session", { workspaceDir, sessionId });
export const compactSession = (workspaceDir: string, sessionId: string, modelTier: ModelTier) =>
  invoke("opencode_compact_session", { workspaceDir, sessionId, modelTier });

export const listPermissions = (workspaceDir: string, sessionId: string) =>
  invoke<PermissionRequest[]>("opencode_session_permissions", { workspaceDir, sessionId });
export const replyPermission = (
  workspaceDir: string,
  sessionId: string,
  permissionId: string,
  response: PermissionResponse,
) => invoke("opencode_reply_permission", { workspaceDir, sessionId, permissionId, response });

/** The open questions of every session in the workspace. */
export const listQuestions = (workspaceDir: string) =>
  invoke<QuestionRequest[]>("opencode_session_questions", { workspaceDir });
/** One list of chosen labels per question; null declines to answer. */
export const answerQuestion = (workspaceDir: string, requestId: string, answers: string[][] | null) =>
  invoke("opencode_answer_question", { workspaceDir, requestId, answers });

const onServerEvent = nativeEvent<AgentEvent | { directory?: string; payload: AgentEvent }>("opencode-event");

/** Events of all workspaces. The server also sends types that AgentEvent does not list. */
export const onAgentEvent: NativeEvent<AgentEvent> = (handler) =>
  onServerEvent((event) => handler("payload" in event ? { ...event.payload, directory: event.directory } : event));
