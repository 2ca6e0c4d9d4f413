import { createPatch } from "diff";
import { expect, test } from "vitest";
import { sampleCall } from "@/agent/model/sampleCall";
import type { MessagePart } from "@/native/agentRecords";
import { changedFiles, originalText } from "./changes";

const filePath = "/paper/main.tex";
const write = (exists: boolean) => sampleCall("write", { input: { filePath }, metadata: { exists } });
const read = (text: string, truncated = false) =>
  sampleCall("read", { input: { filePath }, metadata: { display: { type: "file", text, lineStart: 1, truncated } } });
const edit = (oldString: string, newString: string, diff = "") =>
  sampleCall("edit", { input: { filePath, oldString, newString }, metadata: { diff } });
const reference = sampleCall("nerith_nerith_add_verified_ref", {
  output: JSON.stringify({ status: "added", bib_path: "main.tex", cite_key: "b:1" }),
});

test.each<[string, MessagePart[], string, string | null]>([
  ["made, then edited", [write(false), edit("a", "b")], "b\n", ""],
  ["edited twice", [edit("one", "two"), edit("two", "three")], "x three\n", "x one\n"],
  ["edited to words it had", [edit("b", "a", createPatch("f", "a\nb\n", "a\na\n"))], "a\na\n", "a\nb\n"],
  ["read, then overwritten", [read("old"), write(true)], "new\n", "old\n"],
  ["edited, read, then overwritten", [edit("one", "two"), read("two"), write(true)], "new\n", "one\n"],
  ["overwritten after a partial read", [read("old", true), write(true)], "new\n", null],
  ["given a reference", [reference], "@book{a,\n}\n\n@book{b:1,\n}\n", "@book{a,\n}\n"],
])("the earlier text of a file that was %s", (_, calls, current, original) => {
  const [file] = changedFiles(calls, "/paper", []);
  expect([file!.path, originalText(file!, current)]).toEqual(["main.tex", original]);
});

test("reading a file and failing to change it change nothing", () => {
  expect(
    changedFiles([read("old"), sampleCall("write", { status: "error", input: { filePath } })], "/paper", []),
  ).toEqual([]);
});
