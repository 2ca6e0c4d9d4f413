// The review stage's session per research project, in a browser database: the session itself, and beside it the
// bytes of the documents it works on. When the database fails the session goes to local storage, and on load the
// newer of the two copies wins.

import { openDB, type IDBPDatabase } from "idb";
import { createQueue } from "@/lib/queue";
import { isRecord, isFiniteNumber } from "@/lib/values";
import { storedJson } from "./stored";

export type ReviewDocumentSlot = "polish" | "review" | "rebuttal";

/** A document a tab works on. Its bytes and HTML are kept apart from the session. */
export interface ReviewDocument {
  blobId: string;
  fileName: string;
  filePath: string | null;
  /** The .docx, in base64. */
  bytes?: string;
  html?: string;
}

export type ReviewSession = Record<string, unknown> & {
  polishDocMeta?: ReviewDocument | null;
  reviewDocMeta?: ReviewDocument | null;
  rebuttalDocMeta?: ReviewDocument | null;
};

const SLOTS: [ReviewDocumentSlot, "polishDocMeta" | "reviewDocMeta" | "rebuttalDocMeta"][] = [
  ["polish", "polishDocMeta"],
  ["review", "reviewDocMeta"],
  ["rebuttal", "rebuttalDocMeta"],
];

const SESSIONS = "sessions";
const BLOBS = "doc_blobs";

const sessionKey = (projectId: string | null) =>
  projectId ? `review-rebuttal-v4:p:${projectId}` : "review-rebuttal-v3";
const blobKey = (projectId: string | null, slot: ReviewDocumentSlot) => `p:${projectId ?? "global"}:${slot}`;
const sessionOrNull = (raw: unknown) => (isRecord(raw) ? (raw as ReviewSession) : null);
const fallbackOf = (projectId: string | null) =>
  storedJson(projectId ? `orvanta-review-session-v4:${projectId}` : "orvanta-review-session-v2", sessionOrNull);
const OLDER_GLOBAL_KEYS = ["orvanta-review-session-v2", "orvanta-review-session-v1"];

const lanes = new Map<string, ReturnType<typeof createQueue>>();
let database: Promise<IDBPDatabase> | undefined;

function laneOf(key: string) {
  const lane = lanes.get(key) ?? createQueue();
  lanes.set(key, lane);
  return lane;
}

function open(): Promise<IDBPDatabase> {
  if (typeof indexedDB === "undefined") return Promise.reject(new Error("IndexedDB unavailable"));
  return new Promise((resolve, reject) => {
    openDB("orvanta-review-session-db", 2, {
      upgrade(db) {
        if (!db.objectStoreNames.contains(SESSIONS)) db.createObjectStore(SESSIONS);
        if (!db.objectStoreNames.contains(BLOBS)) db.createObjectStore(BLOBS);
      },
      // Another page holds the older version open; the sessions then go to local storage.
      blocked: () => reject(new Error("Review IndexedDB open blocked")),
      terminated: () => {
        database = undefined;
      },
    }).then((db) => {
      db.addEventListener("versionchange", () => {
        db.close();
        database = undefined;
      });
      resolve(db);
    }, reject);
  });
}

const db = () =>
  (database ??= open().catch((error: unknown) => {
    database = undefined;
    throw error;
  }));

const stamp = (session: ReviewSession | null) =>
  isFiniteNumber(session?.updatedAt) ? (session.updatedAt as number) : 0;

/** Splits the documents' bytes off the session. */
function apart(session: ReviewSession) {
  const light: ReviewSession = { ...session };
  const blobs: [ReviewDocumentSlot, ReviewDocument][] = [];
  for (const [slot, key] of SLOTS) {
    const document = session[key];
    if (!document) continue;
    const { bytes, html, ...meta } = document;
    light[key] = meta;
    if (bytes !== undefined || html !== undefined) blobs.push([slot, { ...meta, bytes, html }]);
  }
  return { light, blobs };
}

async function joinBlobs(store: IDBPDatabase, projectId: string | null, session: ReviewSession) {
  for (const [slot, key] of SLOTS) {
    const meta = session[key];
    if (!meta) continue;
    const blob = await store.get(BLOBS, blobKey(projectId, slot));
    if (isRecord(blob) && blob.blobId === meta.blobId)
      session[key] = { ...meta, bytes: blob.bytes as string | undefined, html: blob.html as string | undefined };
  }
  return session;
}

async function olderGlobalSession(store: IDBPDatabase): Promise<ReviewSession | null> {
  for (const key of OLDER_GLOBAL_KEYS) {
    const older = storedJson(key, sessionOrNull);
    const session = older.read();
    if (!session) continue;
    await write(store, null, session);
    older.remove();
    return session;
  }
  return null;
}

async function write(store: IDBPDatabase, projectId: string | null, session: ReviewSession) {
  const { light, blobs } = apart(session);
  await store.put(SESSIONS, light, sessionKey(projectId));
  for (const [slot, blob] of blobs)
    await store.put(
      BLOBS,
      { blobId: blob.blobId, bytes: blob.bytes, html: blob.html, updatedAt: Date.now() },
      blobKey(projectId, slot),
    );
}

export function loadReviewSession(projectId: string | null): Promise<ReviewSession | null> {
  const fallback = fallbackOf(projectId).read();
  return laneOf(sessionKey(projectId))(async () => {
    const store = await db();
    let stored = sessionOrNull(await store.get(SESSIONS, sessionKey(projectId)));
    if (!stored && !projectId) stored = await olderGlobalSession(store);
    const session = stored ? await joinBlobs(store, projectId, stored) : null;
    return stamp(fallback) > stamp(session) ? fallback : session;
  }).catch(() => fallback);
}

export function saveReviewSession(projectId: string | null, session: ReviewSession): Promise<void> {
  const stamped: ReviewSession = { ...session, schemaVersion: 4, updatedAt: Date.now() };
  return laneOf(sessionKey(projectId))(async () => write(await db(), projectId, stamped)).catch(() =>
    fallbackOf(projectId).write(stamped),
  );
}
