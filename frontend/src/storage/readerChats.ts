// The reader's chat about each paper, in a browser database. Without the database chats are neither saved nor
// loaded, and the reader goes on working.

import { openDB, type IDBPDatabase } from "idb";
import { createQueue } from "@/lib/queue";
import { listOf, mapOf, storedJson } from "./stored";

const STORE = "chats";

/** Where chats were kept before the database; by paper id. */
const oldChats = storedJson("orvanta-reader-chats-v1", mapOf<unknown[]>(Array.isArray));

/** Per paper: its work in order, and a count of deletions that tells a queued save it is out of date. */
const lanes = new Map<string, { enqueue: ReturnType<typeof createQueue>; generation: number }>();

let database: Promise<IDBPDatabase> | undefined;

function laneOf(paperId: string) {
  const lane = lanes.get(paperId) ?? { enqueue: createQueue(), generation: 0 };
  lanes.set(paperId, lane);
  return lane;
}

async function put(db: IDBPDatabase, paperId: string, messages: unknown[]) {
  if (messages.length === 0) await db.delete(STORE, paperId);
  else await db.put(STORE, { paperId, messages, updatedAt: Date.now() });
}

async function open() {
  if (typeof indexedDB === "undefined") throw new Error("IndexedDB unavailable");
  const db = await openDB("orvanta-reader-db", 1, {
    upgrade: (fresh) => void fresh.createObjectStore(STORE, { keyPath: "paperId" }),
  });
  for (const [paperId, messages] of Object.entries(oldChats.read())) {
    if (!(await db.getKey(STORE, paperId))) await put(db, paperId, messages);
  }
  oldChats.remove();
  return db;
}

function inOrder<Result>(paperId: string, work: (db: IDBPDatabase) => Promise<Result>) {
  return laneOf(paperId)
    .enqueue(async () => work(await (database ??= open())))
    .catch(() => undefined);
}

export async function loadReaderChat<Message>(paperId: string, isMessage: (item: unknown) => item is Message) {
  const entry = await inOrder(paperId, (db) => db.get(STORE, paperId));
  return listOf(isMessage)(entry?.messages);
}

/** An empty list removes the chat. */
export async function saveReaderChat(paperId: string, messages: unknown[]) {
  const { generation } = laneOf(paperId);
  await inOrder(paperId, async (db) => {
    if (laneOf(paperId).generation === generation) await put(db, paperId, messages);
  });
}

export async function deleteReaderChats(paperIds: string[]) {
  for (const paperId of paperIds) laneOf(paperId).generation += 1;
  await Promise.all(paperIds.map((paperId) => saveReaderChat(paperId, [])));
}
