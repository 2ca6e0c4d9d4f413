// The records of the agent server, as far as the page reads them. Times are milliseconds.

export interface AgentSession {
  id: string;
  title: string;
  /** Set on the session of a sub-agent. */
  parentID?: string;
  directory?: string;
  time: { created: number; updated?: number };
}

export interface SessionStatus {
  type: "idle" | "busy" | "retry";
  attempt?: number;
  message?: string;
  next?: number;
}

export interface AgentError {
  name?: string;
  message?: string;
  data?: { message?: string };
}

export interface MessageInfo {
  id: string;
  sessionID: string;
  role: "user" | "assistant";
  time: { created: number; completed?: number };
  parentID?: string;
  finish?: string;
  error?: AgentError;
  /** True on the answer to a compaction; on a user message, the files its turn changed. */
  summary?: boolean | { diffs?: FileDiff[] };
  agent?: string;
  mode?: string;
  modelID?: string;
  tokens?: { input: number; output: number; reasoning: number; cache: { read: number; write: number } };
  cost?: number;
}

export interface ToolState {
  status: "pending" | "running" | "completed" | "error";
  input?: Record<string, unknown>;
  title?: string;
  output?: string;
  error?: string;
  metadata?: Record<string, unknown>;
  time?: { start: number; end?: number };
}

export interface MessagePart {
  id: string;
  sessionID: string;
  messageID: string;
  /** "text", "reasoning", "tool", "file", "patch", "compaction", "step-start", "step-finish" and others. */
  type: string;
  text?: string;
  synthetic?: boolean;
  ignored?: boolean;
  metadata?: Record<string, unknown>;
  time?: { start: number; end?: number };
  tool?: string;
  callID?: string;
  state?: ToolState;
  mime?: string;
  url?: string;
  filename?: string;
  files?: string[];
}

export interface AgentMessage {
  info: MessageInfo;
  parts: MessagePart[];
}

export interface PermissionRequest {
  id: string;
  sessionID: string;
  permission: string;
  title?: string;
  patterns: string[];
  metadata?: Record<string, unknown>;
}

export interface Question {
  question: string;
  header?: string;
  options: { label: string; description: string }[];
  multiple?: boolean;
  /** Whether an answer may be typed; true when absent. */
  custom?: boolean;
}

export interface QuestionRequest {
  id: string;
  sessionID: string;
  questions: Question[];
}

export interface Todo {
  content: string;
  status: "pending" | "in_progress" | "completed" | "cancelled";
  priority?: string;
}

export interface FileDiff {
  file: string;
  additions: number;
  deletions: number;
  status?: "added" | "deleted" | "modified";
  patch?: string;
}

interface Settled {
  sessionID: string;
  requestID: string;
}

interface EventProperties {
  /** The first event of each connection to the server; whatever happened since the last one was missed. */
  "server.connected": object;
  "session.created": { info: AgentSession };
  "session.updated": { info: AgentSession };
  "session.status": { sessionID: string; status: SessionStatus };
  "session.idle": { sessionID: string };
  "session.error": { sessionID?: string; error?: AgentError };
  "session.compacted": { sessionID: string };
  "session.diff": { sessionID: string; diff: FileDiff[] };
  "message.updated": { info: MessageInfo };
  "message.part.updated": { part: MessagePart };
  "message.part.delta": { sessionID: string; messageID: string; partID: string; field: string; delta: string };
  "question.asked": QuestionRequest;
  "question.replied": Settled;
  "question.rejected": Settled;
  "permission.asked": PermissionRequest;
  "permission.updated": PermissionRequest;
  "permission.replied": Settled;
  "todo.updated": { sessionID: string; todos: Todo[] };
  "file.edited": { file: string };
  "file.watcher.updated": { file: string; event: string };
}

export type AgentEvent = {
  [Type in keyof EventProperties]: { type: Type; properties: EventProperties[Type]; directory?: string };
}[keyof EventProperties];
