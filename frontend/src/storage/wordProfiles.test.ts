import { beforeEach, expect, test, vi } from "vitest";
import type { FormatProfile } from "@/native/docxAudit";
import { activeWordProfile, chooseWordProfile, dropWordProfile, keepWordProfile, wordProfiles } from "./wordProfiles";

const items = new Map<string, string>();

beforeEach(() => {
  items.clear();
  vi.stubGlobal("localStorage", {
    getItem: (key: string) => items.get(key) ?? null,
    setItem: (key: string, value: string) => items.set(key, value),
    removeItem: (key: string) => items.delete(key),
  });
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
