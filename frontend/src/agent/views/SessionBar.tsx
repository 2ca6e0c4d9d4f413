// The strip over a conversation: its sessions, and what can be done with the open one.

import { ChevronDown, Ellipsis, FoldVertical, SquarePen, Trash2 } from "lucide-react";
import type { ReactNode } from "react";
import { useStore } from "zustand";
import { formatMoment } from "@/lib/dates";
import type { AgentSession } from "@/native/agentRecords";
import { Button, confirm, IconButton, Menu, Spinner, Toolbar, type MenuEntry } from "@/ui";
import { useCanSend, useConversation, useConversationState, useTranscript } from "../hooks";
import { lastActivity, sessionName } from "../model/titles";
import { isRunning } from "../sessions";

export interface SessionBarProps {
  /** Stands in for the session's name while there is none. */
  title: string;
  /** The stage's own entries for the menu. */
  menu?: MenuEntry[];
  actions?: ReactNode;
}

export function SessionBar({ title, menu = [], actions }: SessionBarProps) {
  const conversation = useConversation();
  const sessions = useStore(conversation.mirror.store, (mirror) => mirror.sessions);
  const sessionId = useConversationState((state) => state.sessionId);
  const connection = useConversationState((state) => state.connection);
  const compacting = useConversationState((state) => state.compacting);
  const empty = useTranscript(({ messages }) => messages.length === 0);
  const canSend = useCanSend();
  const current = sessions.find(({ id }) => id === sessionId);

  const sessionEntry = (session: AgentSession) => ({
    label: sessionName(session),
    hint: isRunning(conversation.mirror.store.getState().transcripts[session.id])
      ? "运行中"
      : formatMoment(lastActivity(session)),
    checked: session.id === sessionId,
    onSelect: () => conversation.switchTo(session.id),
  });

  async function askAndDelete(session: AgentSession) {
    const question = {
      title: `删除会话「${sessionName(session)}」？`,
      message: "对话记录将被永久删除；工作区文件不受影响。",
    };
    if (await confirm({ ...question, confirmLabel: "删除", danger: true }))
      await conversation.deleteSession(session.id);
  }

  const entries: MenuEntry[] = [
    { label: "压缩上下文", icon: FoldVertical, disabled: empty || !canSend, onSelect: () => conversation.compact() },
    ...menu,
    "separator",
    { label: "删除会话", icon: Trash2, danger: true, disabled: !current, onSelect: () => askAndDelete(current!) },
  ];
  return (
    <Toolbar>
      {current ? (
        <Menu items={() => sessions.map(sessionEntry)}>
          <Button variant="ghost" aria-label="切换会话" className="min-w-0 shrink! font-medium text-ink!">
            <span className="truncate">{sessionName(current)}</span>
            <ChevronDown className="size-3.5 text-faint" />
          </Button>
        </Menu>
      ) : (
        <h2 className="truncate px-2.5 font-medium">{title}</h2>
      )}
      {(connection === "opening" || compacting) && (
        <span role="status" className="flex shrink-0 items-center gap-1 text-xs text-faint">
          <Spinner className="size-3" />
          {compacting ? "正在压缩…" : "正在启动智能体…"}
        </span>
      )}
      <span className="flex-1" />
      {actions}
      <IconButton
        icon={SquarePen}
        label="新建会话"
        disabled={!current || empty}
        onClick={() => conversation.startSession()}
      />
      <Menu align="end" items={entries}>
        <IconButton icon={Ellipsis} label="会话操作" />
      </Menu>
    </Toolbar>
  );
}
