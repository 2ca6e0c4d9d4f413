// The conversations of the LaTeX assistant, kept per project folder and manuscript. Local storage is small, so a
// thread is cut to its latest messages and the file contents they carry share one budget.

import { isRecord } from "@/lib/values";
import { listOf, storedJson, storedText, text } from "./stored";

export interface AssistantThread {
  id: string;
  title: string;
}

export interface FileEdit {
  before: string;
  after: string;
}

/** The fields that storage looks at; a message may have any others. */
export interface StorableMessage {
  images?: string[];
  modifiedFiles?: FileEdit[];
  proposedFiles?: FileEdit[];
}

const DEFAULT_THREAD: AssistantThread = { id: "default", title: "新对话" };
const MAX_MESSAGES = 40;
const FILE_CHARACTER_BUDGET = 250_000;

function isThread(item: unknown): item is AssistantThread {
  return isRecord(item) && typeof item.id === "string" && typeof item.title === "string";
}

function readThreads(raw: unknown): AssistantThread[] {
  return Array.isArray(raw) && raw.length > 0 && raw.every(isThread) ? raw : [DEFAULT_THREAD];
}

function fileCharacters({ modifiedFiles = [], proposedFiles = [] }: StorableMessage): number {
  return [...modifiedFiles, ...proposedFiles].reduce((sum, edit) => sum + edit.before.length + edit.after.length, 0);
}

function trimForStorage<Message extends StorableMessage>(messages: Message[]): Message[] {
  let budget = FILE_CHARACTER_BUDGET;
  const newestFirst = messages.slice(-MAX_MESSAGES).reverse();
  const trimmed = newestFirst.map((message) => {
    const size = fileCharacters(message);
    if (size > budget) return { ...message, images: undefined, modifiedFiles: undefined, proposedFiles: undefined };
    budget -= size;
    return { ...message, images: undefined };
  });
  return trimmed.reverse();
}

export function assistantChats<Message extends StorableMessage>(
  projectFolder: string,
  manuscript: string,
  isMessage: (item: unknown) => item is Message,
) {
  const prefix = `orvanta-latex-copilot-v1:${encodeURIComponent(JSON.stringify([projectFolder, manuscript]))}`;
  const threads = storedJson(`${prefix}:threads`, readThreads);
  const messagesOf = (threadId: string) =>
    storedJson(threadId === DEFAULT_THREAD.id ? prefix : `${prefix}:chat:${threadId}`, listOf(isMessage));

  return {
    threads,
    activeThreadId: storedText(`${prefix}:active`, (stored) => {
      const ids = threads.read().map((thread) => thread.id);
      return text(ids.find((id) => id === stored) ?? ids[0]);
    }),
    loadMessages: (threadId: string) => messagesOf(threadId).read().slice(-MAX_MESSAGES),
    saveMessages(threadId: string, messages: Message[]) {
      if (messages.length === 0) messagesOf(threadId).remove();
      else messagesOf(threadId).write(trimForStorage(messages));
    },
  };
}
