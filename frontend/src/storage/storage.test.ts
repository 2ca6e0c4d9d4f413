import "fake-indexeddb/auto";
import { beforeEach, expect, test, vi } from "vitest";
import { assistantChats, type StorableMessage } from "./assistantChats";
import { storedLibraryDensity, storedTaskPapers, storedTheme } from "./preferences";
import { deleteReaderChats, loadReaderChat, saveReaderChat } from "./readerChats";
import { loadReviewSession, saveReviewSession } from "./reviewSessions";
import type { FormatProfile } from "@/native/docxAudit";
import type { Stored } from "./stored";
import { activeWordProfile, chooseWordProfile, dropWordProfile, keepWordProfile, wordProfiles } from "./wordProfiles";
import { storedEditorSettings, storedEditorSplitRatio, storedFileSidebarWidth, storedRecentProjects } from "./writer";

const items = new Map<string, string>();

beforeEach(() => {
  items.clear();
  vi.stubGlobal("localStorage", {
    getItem: (key: string) => items.get(key) ?? null,
    setItem: (key: string, value: string) => items.set(key, value),
    removeItem: (key: string) => items.delete(key),
  });
});

const recent = (name: string, lastOpened: string) => ({ path: `/${name}`, name, lastOpened });

test.each<[string, string, Pick<Stored<unknown>, "read">, unknown]>([
  ["theme", "sepia", storedTheme, "light"],
  ["orvanta-library-density-v1", "roomy", storedLibraryDensity, "compact"],
  ["orvanta-project-task-papers", "{oops", storedTaskPapers, {}],
  ["orvanta-project-task-papers", '{"a":["x"],"b":[1],"c":"x"}', storedTaskPapers, { a: ["x"] }],
  ["latexFileSidebarWidth", "50", storedFileSidebarWidth, 160],
  ["latexFileSidebarWidth", "wide", storedFileSidebarWidth, 200],
  ["latexEditorSplitRatio", "0.9", storedEditorSplitRatio, 0.78],
  [
    "recent-projects",
    JSON.stringify([recent("old", "2025-01-01"), recent("bad", "never"), null, recent("new", "2026-01-01")]),
    storedRecentProjects,
    [recent("new", "2026-01-01"), recent("old", "2025-01-01")],
  ],
])("%s holding %s is mended", (key, text, stored, expected) => {
  items.set(key, text);
  expect(stored.read()).toEqual(expected);
});

test("each editor setting falls back on its own, and saving changes no default", () => {
  const defaults = storedEditorSettings.read();
  storedEditorSettings.write(defaults);
  expect(storedEditorSettings.read()).toEqual(defaults);

  const stored = { vimMode: true, fontSize: "big", gitAutoFetchIntervalSeconds: 5, minimap: true, theme: "vs" };
  items.set("orvanta-editor-settings-v2", JSON.stringify(stored));
  expect(storedEditorSettings.read()).toEqual({
    ...defaults,
    vimMode: true,
    gitAutoFetchIntervalSeconds: 15,
    minimap: { ...defaults.minimap, enabled: true },
  });
});

test("storage that throws gives defaults", () => {
  vi.stubGlobal("localStorage", undefined);
  storedTheme.write("dark");
  expect(storedTheme.read()).toBe("light");
});

test("an assistant thread keeps its last 40 messages, no images, and the newest file changes that fit", () => {
  type Message = StorableMessage & { n: number };
  const chats = assistantChats("/paper", "main.tex", (item): item is Message => item !== null);
  const edit = { before: "a".repeat(50_000), after: "b".repeat(50_000) };
  const messages = Array.from({ length: 45 }, (_, n) => ({ n, images: ["data:"], modifiedFiles: [edit] }));

  chats.saveMessages("t1", messages);
  const loaded = chats.loadMessages("t1");
  expect([loaded.length, loaded[0]]).toEqual([40, { n: 5 }]);
  expect(loaded.filter((message) => message.modifiedFiles).map(({ n }) => n)).toEqual([43, 44]);
  expect(chats.loadMessages("default")).toEqual([]);

  chats.activeThreadId.write("gone");
  expect(chats.activeThreadId.read()).toBe("default");
});

test("reader chats move out of local storage, and a deletion beats the saves queued before it", async () => {
  const load = (paperId: string) => loadReaderChat(paperId, (item) => typeof item === "string");
  items.set("orvanta-reader-chats-v1", JSON.stringify({ p1: ["old", 7] }));
  expect(await load("p1")).toEqual(["old"]);
  expect(items.size).toBe(0);

  void saveReaderChat("p2", ["kept"]);
  void saveReaderChat("p1", ["late"]);
  await deleteReaderChats(["p1"]);
  expect([await load("p1"), await load("p2")]).toEqual([[], ["kept"]]);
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

const profile = (id: string, name = id): FormatProfile => ({ id, name, shortLabel: name, description: "" });

test("kept profiles are put in force, replaced by id, chosen and dropped", () => {
  keepWordProfile(profile("tpl_1", "学报"));
  keepWordProfile(profile("tpl_2"));
  keepWordProfile(profile("tpl_1", "学报二版"));
  expect(wordProfiles.read().profiles.map(({ name }) => name)).toEqual(["tpl_2", "学报二版"]);
  expect(activeWordProfile()?.name).toBe("学报二版");
  expect(chooseWordProfile("tpl_2").activeId).toBe("tpl_2");
  expect(chooseWordProfile("gone").activeId).toBeNull();
  chooseWordProfile("tpl_2");
  expect(dropWordProfile("tpl_2")).toEqual({ profiles: [profile("tpl_1", "学报二版")], activeId: null });
  expect(activeWordProfile()).toBeNull();
});

test("a stored value of another shape reads as no profiles", () => {
  for (const stored of ["[]", '{"profiles": [{"id": 3}], "activeId": 3}', "not json"]) {
    items.set("orvanta-word-profiles-v1", stored);
    expect(wordProfiles.read()).toEqual({ profiles: [], activeId: null });
  }
});
