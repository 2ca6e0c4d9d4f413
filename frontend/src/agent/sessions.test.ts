import { expect, test } from "vitest";
import type { AgentEvent, MessagePart } from "@/native/agentRecords";
import { EMPTY_TRANSCRIPT, reduceTranscript } from "./model/transcript";
import { SessionMirror, streamedKey } from "./sessions";

const info = { id: "m", sessionID: "s", role: "assistant" as const, time: { created: 1 } };
const part = (id: string, time: MessagePart["time"]): MessagePart => ({
  id,
  sessionID: "s",
  messageID: "m",
  type: "text",
  text: "whole",
  time,
});
const piece = (partID: string): AgentEvent => ({
  type: "message.part.delta",
  properties: { sessionID: "s", messageID: "m", partID, field: "text", delta: "x" },
});

/** One turn, event by event, with the keys that each event wakes. */
const TURN: [string, AgentEvent, string[]][] = [
  ["a new message", { type: "message.updated", properties: { info } }, ["s"]],
  ["a part begun", { type: "message.part.updated", properties: { part: part("p", { start: 1 }) } }, []],
  ["a piece of it", piece("p"), ["s\np"]],
  ["a piece of another part", piece("q"), ["s\nq"]],
  ["the session at work", { type: "session.status", properties: { sessionID: "s", status: { type: "busy" } } }, ["s"]],
  ["the message stored again", { type: "message.updated", properties: { info } }, []],
  ["the part ended", { type: "message.part.updated", properties: { part: part("p", { start: 1, end: 2 }) } }, ["s\np"]],
  ["the session idle", { type: "session.idle", properties: { sessionID: "s" } }, ["s"]],
];

test.each(TURN.map((step, index) => [...step, index] as const))("the views woken by %s", (_, event, heard, index) => {
  const mirror = new SessionMirror("");
  const before = TURN.slice(0, index).reduce((now, [, earlier]) => reduceTranscript(now, earlier), EMPTY_TRANSCRIPT);
  mirror.store.setState({ transcripts: { s: before } });
  const woken: string[] = [];
  for (const key of ["s", "t", streamedKey("s", "p"), streamedKey("s", "q")]) mirror.follow(key, () => woken.push(key));
  mirror.store.setState({ transcripts: { s: reduceTranscript(before, event) } });
  expect(woken).toEqual(heard);
});

test("a session that is forgotten wakes its views, and a view that stopped following hears nothing", () => {
  const mirror = new SessionMirror("");
  const opened = reduceTranscript(EMPTY_TRANSCRIPT, TURN[0]![1]);
  mirror.store.setState({ transcripts: { s: opened } });
  const woken: string[] = [];
  mirror.follow("s", () => woken.push("s"));
  const stop = mirror.follow("s", () => woken.push("stopped"));
  stop();
  mirror.store.setState({ transcripts: {} });
  expect(woken).toEqual(["s"]);
});
