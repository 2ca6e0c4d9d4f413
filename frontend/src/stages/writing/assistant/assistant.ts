// The assistant of one manuscript: its threads, the reply under way, and the user's verdicts on its edits.

import { createStore } from "zustand";
import { errorText } from "@/lib/errors";
import type { ModelTier } from "@/native/chat";
import type { PaperMetadata } from "@/native/literature";
import { assistantChats, type AssistantThread } from "@/storage/assistantChats";
import { reportError } from "@/ui";
import type { Workspace } from "../session/workspace";
import { undoEdit } from "./edits";
import { isMessage, type Message, type ModifiedFile } from "./messages";
import { runTurn } from "./turn";

interface Conversation {
  threads: AssistantThread[];
  threadId: string;
  messages: Message[];
  running: boolean;
  modelTier: ModelTier;
  /** What the user is typing; it outlives the panel. */
  draft: string;
}

export type Question = Pick<Message, "content" | "images" | "quote">;

const NEW_TITLE = "新对话";
const TITLE_CHARS = 24;

/** Several edits of one file in one reply count as one. */
function withEdit(files: ModifiedFile[], edit: ModifiedFile): ModifiedFile[] {
  const earlier = files.find(({ path }) => path === edit.path);
  const whole = earlier ? { ...earlier, after: edit.after } : edit;
  const others = files.filter((file) => file !== earlier);
  return whole.created || whole.before !== whole.after ? [...others, whole] : others;
}

export class Assistant {
  readonly store;
  private readonly storage;
  private readonly found = new Map<string, PaperMetadata>();
  private abort: AbortController | null = null;

  constructor(
    private readonly workspace: Workspace,
    manuscript: string,
  ) {
    this.storage = assistantChats(workspace.folder.path, manuscript, isMessage);
    const threadId = this.storage.activeThreadId.read();
    this.store = createStore<Conversation>(() => ({
      threads: this.storage.threads.read(),
      threadId,
      messages: this.storage.loadMessages(threadId),
      running: false,
      modelTier: "pro",
      draft: "",
    }));
  }

  showThread(threadId: string) {
    this.storage.activeThreadId.write(threadId);
    this.store.setState({ threadId, messages: this.storage.loadMessages(threadId) });
  }

  startThread() {
    const thread = { id: crypto.randomUUID(), title: NEW_TITLE };
    this.setThreads([thread, ...this.store.getState().threads]);
    this.showThread(thread.id);
  }

  deleteThread() {
    const { threads, threadId } = this.store.getState();
    this.storage.saveMessages(threadId, []);
    const others = threads.filter(({ id }) => id !== threadId);
    this.setThreads(others);
    if (others[0]) this.showThread(others[0].id);
    else this.startThread();
  }

  async ask(question: Question) {
    const { messages, modelTier, running } = this.store.getState();
    if (running) return;
    if (messages.length === 0) this.nameThread(question.content);
    const history: Message[] = [...messages, { id: crypto.randomUUID(), role: "user", ...question }];
    const reply: Message = { id: crypto.randomUUID(), role: "assistant", content: "" };
    this.store.setState({ messages: history });
    this.save();
    this.store.setState({ messages: [...history, reply], running: true });

    const { signal } = (this.abort = new AbortController());
    const update = (change: (reply: Message) => Partial<Message>) => this.update(reply.id, change);
    const onEdit = (edit: ModifiedFile) =>
      update((old) => ({ modifiedFiles: withEdit(old.modifiedFiles ?? [], edit) }));
    const { workspace, found } = this;
    await runTurn({ workspace, found, history, modelTier, signal, update, onEdit }).catch((error) =>
      update(() => ({ error: signal.aborted ? "已停止" : errorText(error) })),
    );
    this.store.setState({ running: false });
    this.save();
  }

  stop() {
    this.abort?.abort();
  }

  async judge(messageId: string, edit: ModifiedFile, verdict: "accepted" | "undone") {
    try {
      if (verdict === "undone" && !(await undoEdit(this.workspace, edit))) return;
    } catch (error) {
      return reportError("撤销失败", error);
    }
    this.update(messageId, ({ modifiedFiles }) => ({
      modifiedFiles: modifiedFiles?.map((file) => (file.path === edit.path ? { ...file, verdict } : file)),
    }));
    if (!this.store.getState().running) this.save();
  }

  private update(messageId: string, change: (message: Message) => Partial<Message>) {
    this.store.setState(({ messages }) => ({
      messages: messages.map((message) => (message.id === messageId ? { ...message, ...change(message) } : message)),
    }));
  }

  private save() {
    const { threadId, messages } = this.store.getState();
    this.storage.saveMessages(threadId, messages);
  }

  private setThreads(threads: AssistantThread[]) {
    this.storage.threads.write(threads);
    this.store.setState({ threads });
  }

  private nameThread(question: string) {
    const { threads, threadId } = this.store.getState();
    const title = [...question.replace(/\s+/g, " ")].slice(0, TITLE_CHARS).join("");
    this.setThreads(threads.map((thread) => (thread.id === threadId ? { ...thread, title } : thread)));
  }
}
