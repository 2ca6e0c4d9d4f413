// What a conversation with the assistant is made of.

import { isRecord } from "@/lib/values";
import type { FileEdit } from "@/storage/assistantChats";

/** All that one reply did to one file. It is on disk already; the user keeps it or takes it back. */
export interface ModifiedFile extends FileEdit {
  path: string;
  created: boolean;
  verdict: "open" | "accepted" | "undone";
}

export interface Step {
  title: string;
  state: "running" | "done" | "failed";
}

export interface Message {
  id: string;
  role: "user" | "assistant";
  content: string;
  /** Data URLs. */
  images?: string[];
  /** The source that was selected when the user asked. */
  quote?: string;
  reasoning?: string;
  steps?: Step[];
  modifiedFiles?: ModifiedFile[];
  /** Why the reply ended early. */
  error?: string;
}

const isListWith = (list: unknown, keys: string[]) =>
  list === undefined ||
  (Array.isArray(list) && list.every((item) => isRecord(item) && keys.every((key) => typeof item[key] === "string")));

export function isMessage(item: unknown): item is Message {
  return (
    isRecord(item) &&
    isListWith([item], ["id", "role", "content"]) &&
    isListWith(item.steps, ["title", "state"]) &&
    isListWith(item.modifiedFiles, ["path", "before", "after", "verdict"])
  );
}
