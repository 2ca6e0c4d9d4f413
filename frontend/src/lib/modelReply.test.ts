import { expect, test } from "vitest";
import { extractJsonBlock, normaliseScore } from "./modelReply";

test.each([
  ["thinking is dropped", '<think>{"a":0}</think>{"a":1}<think>{"a":2}', { a: 1 }],
  ["the last fence wins over prose", '```json\n{"a":1}\n```\n{"b":0}\n```\n{"a":2}\n```\nsee {"b":1}', { a: 2 }],
  ["fences and brackets inside strings", '```json{"a":"```\\n} \\" ["}```', { a: '```\n} " [' }],
  ["citations are passed over", 'As {so} often: {"a":[1]} see [1, 2]', { a: [1] }],
  ["cut after an item", '```json\n{"items":[{"index":1,"excerpt":"x"}', { items: [{ index: 1, excerpt: "x" }] }],
  ["cut in an escape", '{"a":"x\\\\y\\u4e', { a: "x\\y" }],
  ["cut in a literal", '{"a":[1,tru', { a: [1, true] }],
  ["cut in a number", '{"a":1,"b":2.', { a: 1 }],
  ["cut in a key", '{"a":1, "lon', { a: 1 }],
  ["cut, and the fence closed", '```json\n{"a":1,\n```', { a: 1 }],
])("extractJsonBlock: %s", (_name, reply, expected) => {
  expect(JSON.parse(extractJsonBlock(reply))).toEqual(expected);
});

test("without JSON, or without leave to repair it, the cleaned reply comes back", () => {
  expect(extractJsonBlock("<think>x</think> none ")).toBe("none");
  expect(extractJsonBlock('{"a":1', false)).toBe('{"a":1');
});

test("scores come to 1..10", () => {
  expect([85, 1000, 11, 7.5, 0, NaN].map(normaliseScore)).toEqual([9, 10, 1, 8, 1, 5]);
});
