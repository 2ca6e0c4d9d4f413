// The agent keeps all sessions of a folder in one list. A tag before each title says which stage and project it is of.

import type { AgentSession } from "@/native/agentRecords";

export type SessionKind = "explore" | "paper" | "ppt";

export const sessionTag = (kind: SessionKind, projectId: string) =>
  `[Orvanta/${kind}/${encodeURIComponent(projectId)}] `;

export const sessionName = ({ title }: AgentSession) => title.replace(/^\[Orvanta\/[^\]]*\] /, "");

export const lastActivity = ({ time }: AgentSession) => time.updated ?? time.created;

/** The sessions that carry the tag, newest first, without those of sub-agents. */
export function sessionsTagged(sessions: AgentSession[], tag: string): AgentSession[] {
  return sessions
    .filter(({ title, parentID }) => !parentID && title.startsWith(tag))
    .sort((a, b) => lastActivity(b) - lastActivity(a));
}
