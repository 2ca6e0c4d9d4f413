import { expect, test } from "vitest";
import { mergeLines } from "./geometry";
import { joinLines, locateQuote } from "./passages";
import { parseRenderArgs } from "./renderPages";
import { anchorAt, layOutPages, offsetOf, pagesBetween } from "./viewer/layout";

test("a render request is clamped, sorted and kept inside the workspace", () => {
  expect(
    parseRenderArgs({ pdf_path: " out\\a.pdf", output_dir: "shots//", dpi: 999, pages: [99, 0, 3, 3, 1.5] }),
  ).toEqual({
    pdfPath: "out/a.pdf",
    outputDir: "shots",
    dpi: 240,
    pages: [3, 99],
  });
  expect(parseRenderArgs({ pdf_path: "a.pdf" })).toMatchObject({ outputDir: ".nerith/preview", dpi: 140 });
  expect(() => parseRenderArgs({ pdf_path: "../a.pdf" })).toThrow("非法 pdf_path: ../a.pdf");
  expect(() => parseRenderArgs({ pdf_path: "a.pdf", output_dir: "/tmp" })).toThrow("非法 output_dir: /tmp");
});

test("words broken at a line end are whole again", () => {
  expect(joinLines("trans-\nformer and\nGPT-\nStyle 注意\n力")).toBe("transformer and\nGPT-\nStyle 注意力");
});

test("a quotation is found across pieces, hyphens and ligatures, even when it runs past the page", () => {
  const pieces = ["Intro. We train an eﬃ-", "cient sparse attention model", " on text."];
  const place = [
    { piece: 0, offset: 7 },
    { piece: 1, offset: 28 },
  ];
  expect(locateQuote(pieces, "We train an efficient sparse attention model")).toEqual(place);
  expect(locateQuote(pieces, "…We train an efficient sparse attention model with more")).toEqual(place);
  expect(locateQuote(pieces, "dense")).toBeNull();
});

test("word boxes join along a line but not across columns or lines", () => {
  const word = (x: number, y: number) => ({ x, y, width: 0.1, height: 0.02 });
  expect(mergeLines([word(0.1, 0.1), word(0.21, 0.1), word(0.6, 0.1), word(0.6, 0.125)])).toHaveLength(3);
});

test("the reading place survives a change of zoom and of earlier pages' sizes", () => {
  const sizes = Array.from({ length: 500 }, () => ({ width: 600, height: 800 }));
  const before = layOutPages(sizes, 1);
  const anchor = anchorAt(before, offsetOf(before, { page: 321, y: 0.25 }));
  const after = layOutPages(sizes.with(3, { width: 800, height: 600 }), 2);
  expect(offsetOf(after, anchor)).toBe(after.boxes[320]!.top + 400);
  expect(pagesBetween(after, offsetOf(after, anchor), offsetOf(after, anchor) + 1500)).toEqual([321, 322]);
});
