import { expect, test } from "vitest";
import type { LibraryPaper } from "@/native/library";
import { paperItems, settingItems } from "./items";
import { searchPalette } from "./search";

const papers = Array.from(
  { length: 70 },
  (_, n) => ({ id: `p${n}`, title: `Study n${n}.`, authors: ["A", "B", "Curie"], venue: "Nature" }) as LibraryPaper,
);
const items = [...settingItems(false), ...paperItems("project", papers, 80)];

test.each([
  [
    "  ",
    ["paper:p0", "paper:p1", "paper:p2", "paper:p3", "paper:p4", "library", "theme", "models", "search-extensions"],
  ],
  ["CURIE  n59. nature", ["paper:p59"]],
  ["n60.", []],
  ["检索", ["library", "search-extensions"]],
])("the query %j finds %j", (query, ids) => {
  expect(searchPalette(items, query).flatMap((group) => group.items.map((item) => item.id))).toEqual(ids);
});
