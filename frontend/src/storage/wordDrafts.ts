// The Word writer's draft: the open document's package, file and editor tree, kept in a browser database on every
// change, so that a reload or a crash reopens the last state. The meta of the active document sits in local storage,
// also under a key of its own document, so that the database entry it names can be found again.

import { openDB, type IDBPDatabase } from "idb";
import { createQueue } from "@/lib/queue";
import { isRecord } from "@/lib/values";
import { fields, flag, mapOf, oneOf, storedJson } from "./stored";

const STORE = "drafts";
export const ACTIVE_DRAFT = "active-docx-v2";

export interface WordDraft {
  /** The package the document was opened from; empty for a document that has none yet. */
  bytes: Uint8Array;
  fileName: string;
  filePath: string | null;
  tiptapJson: unknown;
  /** True when the package holds what the editor cannot show. */
  ooxmlComplexity: boolean;
  updatedAt: number;
}

export interface WordMeta {
  activeDocStorageKey: string;
  fileName: string;
  filePath: string | null;
  /** The assistant's workspace id for this document. */
  workspaceId: string;
  dirty: boolean;
  updatedAt: number;
}

const readMeta = (raw: unknown): WordMeta | null =>
  isRecord(raw) && typeof raw.activeDocStorageKey === "string" && typeof raw.fileName === "string"
    ? {
        activeDocStorageKey: raw.activeDocStorageKey,
        fileName: raw.fileName,
        filePath: typeof raw.filePath === "string" ? raw.filePath : null,
        workspaceId: typeof raw.workspaceId === "string" ? raw.workspaceId : crypto.randomUUID(),
        dirty: raw.dirty === true,
        updatedAt: typeof raw.updatedAt === "number" ? raw.updatedAt : 0,
      }
    : null;

const META_KEY = "orvanta-word-meta-v2";
export const wordMeta = storedJson(META_KEY, readMeta);

export function writeWordMeta(meta: WordMeta) {
  wordMeta.write(meta);
  storedJson(`${META_KEY}:${meta.activeDocStorageKey}`, readMeta).write(meta);
}

/** The editor trees of older versions, read when the database holds nothing. */
export const olderWordTree = (docKey: string | null) =>
  storedJson(`orvanta-word-tiptap-doc-v2${docKey ? `:${docKey}` : ""}`, (raw) => (isRecord(raw) ? raw : null)).read();

let database: Promise<IDBPDatabase> | undefined;
const inTurn = createQueue();

function open() {
  if (typeof indexedDB === "undefined") return Promise.reject(new Error("IndexedDB unavailable"));
  return openDB("orvanta-word-ooxml-db", 1, {
    upgrade: (fresh) => void fresh.createObjectStore(STORE),
    blocked: () => {
      throw new Error("Word draft database is blocked");
    },
  });
}

function withDatabase<Result>(work: (db: IDBPDatabase) => Promise<Result>) {
  return inTurn(async () => {
    database ??= open().catch((failure: unknown) => {
      database = undefined;
      throw failure;
    });
    return work(await database);
  });
}

export const saveWordDraft = (draft: WordDraft, key = ACTIVE_DRAFT) =>
  withDatabase((db) => db.put(STORE, draft, key)).then(() => undefined);

export async function loadWordDraft(key = ACTIVE_DRAFT): Promise<WordDraft | null> {
  const entry: unknown = await withDatabase((db) => db.get(STORE, key));
  if (!isRecord(entry) || !(entry.bytes instanceof Uint8Array) || typeof entry.fileName !== "string") return null;
  return entry as unknown as WordDraft;
}

/** The assistant drawer: open or closed, its mode, and the agent session of each document by its workspace id. */
export const wordAssistantDrawer = storedJson(
  "orvanta-word-ai-drawer-v1",
  fields({
    open: flag(false),
    mode: oneOf("留痕", "问答", "直改"),
    sessions: mapOf((value): value is string => typeof value === "string"),
  }),
);
