import { expect, test } from "vitest";
import { freePlace, NOTICE_MARGIN, type Box } from "./noticePlace";

const view = { width: 960, height: 640 };
const size = { width: 356, height: 60 };
const box = (left: number, top: number, right: number, bottom: number): Box => ({ left, top, right, bottom });
const corner = { right: NOTICE_MARGIN, bottom: NOTICE_MARGIN };

test.each<[string, Box[], { right: number; bottom: number }]>([
  ["nothing in the way", [], corner],
  ["a control elsewhere", [box(0, 0, 400, 40)], corner],
  // A side pane's buttons along the bottom: the stack goes up past them, the nearest free place.
  ["buttons along the bottom", [box(560, 500, 960, 640)], { right: NOTICE_MARGIN, bottom: 160 }],
  // A status bar across the whole width, and a side pane full of controls above it: the stack goes beside the pane.
  ["a bar and a pane above it", [box(0, 610, 960, 640), box(600, 0, 960, 600)], { right: 368, bottom: 48 }],
  ["no room anywhere", [box(0, 0, 960, 640)], corner],
])("a stack of notices with %s", (_, controls, place) => {
  expect(freePlace(controls, view, size)).toEqual(place);
});
