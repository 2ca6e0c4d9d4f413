import "fake-indexeddb/auto";
import { beforeEach, expect, test, vi } from "vitest";
import { loadReviewSession, saveReviewSession } from "./reviewSessions";

const items = new Map<string, string>();

beforeEach(() => {
  items.clear();
  vi.stubGlobal("localStorage", {
    getItem: (key: string) => items.get(key) ?? null,
    setItem: (key: string, value: string) => items.set(key, value),
    removeItem: (key: string) => items.delete(key),
  });
});

const doc = (blobId: string) => ({ blobId, fileName: "a.docx", filePath: null, bytes: "UEsDBA==", html: "<p>a</p>" });

test("a session keeps its document bytes apart and joins them back only to the same document", async () => {
  await saveReviewSession("p1", { activeTab: "polish", polishDocMeta: doc("one") });
  expect(await loadReviewSession("p1")).toMatchObject({
    activeTab: "polish",
    schemaVersion: 4,
    polishDocMeta: doc("one"),
  });
  expect(await loadReviewSession("p2")).toBeNull();

  // A later save names another document without bytes: the old bytes must not be joined to it.
  await saveReviewSession("p1", { polishDocMeta: { blobId: "two", fileName: "b.docx", filePath: "/b.docx" } });
  expect((await loadReviewSession("p1"))?.polishDocMeta).toEqual({
    blobId: "two",
    fileName: "b.docx",
    filePath: "/b.docx",
  });
});

test("the newer of the database and the local copy wins", async () => {
  await saveReviewSession("p3", { activeTab: "rebuttal" });
  items.set(
    "orvanta-review-session-v4:p3",
    JSON.stringify({ activeTab: "peer_review", updatedAt: Date.now() + 60_000 }),
  );
  expect(await loadReviewSession("p3")).toMatchObject({ activeTab: "peer_review" });
  items.set("orvanta-review-session-v4:p3", JSON.stringify({ activeTab: "polish", updatedAt: 1 }));
  expect(await loadReviewSession("p3")).toMatchObject({ activeTab: "rebuttal" });
});

test("an older session without a project moves into the database once", async () => {
  items.set("orvanta-review-session-v1", JSON.stringify({ activeTab: "rebuttal", updatedAt: 5 }));
  expect(await loadReviewSession(null)).toMatchObject({ activeTab: "rebuttal" });
  expect(items.has("orvanta-review-session-v1")).toBe(false);
  expect(await loadReviewSession(null)).toMatchObject({ activeTab: "rebuttal" });
});
