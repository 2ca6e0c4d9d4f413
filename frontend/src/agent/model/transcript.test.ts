import { expect, test } from "vitest";
import type { AgentEvent, AgentMessage, MessageInfo, MessagePart } from "@/native/agentRecords";
import { failureOf, INTERRUPTED } from "./messages";
import { catchUp, EMPTY_TRANSCRIPT, IDLE, reduceTranscript, textOfPart } from "./transcript";

const info: MessageInfo = { id: "m", sessionID: "s", role: "assistant", time: { created: 1 } };
const begun: MessagePart = { id: "p", sessionID: "s", messageID: "m", type: "text", text: "", time: { start: 1 } };
const ended = { ...begun, text: "whole answer", time: { start: 1, end: 2 } };

const partUpdated = (part: MessagePart): AgentEvent => ({ type: "message.part.updated", properties: { part } });
const piece = (delta: string): AgentEvent => ({
  type: "message.part.delta",
  properties: { sessionID: "s", messageID: "m", partID: "p", field: "text", delta },
});
const opening: AgentEvent[] = [{ type: "message.updated", properties: { info } }, partUpdated(begun), piece("whole")];
const streaming = opening.reduce(reduceTranscript, EMPTY_TRANSCRIPT);
const shownText = ({ messages, streamed }: typeof streaming) => textOfPart(messages[0]!.parts[0]!, streamed.p);

test("a piece leaves the messages untouched, and the finished part makes up for lost pieces", () => {
  const next = reduceTranscript(streaming, piece(" a"));
  expect(next.messages).toBe(streaming.messages);
  expect(shownText(next)).toBe("whole a");
  const finished = reduceTranscript(next, partUpdated(ended));
  expect([shownText(finished), finished.streamed]).toEqual(["whole answer", {}]);
});

test("catching up neither repeats streamed text nor undoes what arrived meanwhile", () => {
  const stored = { messages: [{ info, parts: [begun] }], status: { type: "busy" as const } };
  expect(shownText(catchUp(streaming, stored, [piece("whole")]))).toBe("whole");
  const idle: AgentEvent = { type: "session.idle", properties: { sessionID: "s" } };
  const caughtUp = catchUp(streaming, stored, [partUpdated(ended), idle]);
  expect([shownText(caughtUp), caughtUp.status]).toEqual(["whole answer", IDLE]);
});

test.each<[string, Partial<MessageInfo>, string | null]>([
  ["finished", { time: { created: 1, completed: 2 } }, null],
  ["stopped by the user", { error: { name: "MessageAbortedError" } }, null],
  ["refused", { error: { name: "APIError", data: { message: "no credit" } } }, "no credit"],
  ["cut off", {}, INTERRUPTED],
  ["never answered", { role: "user" }, INTERRUPTED],
])("the failure of a turn that was %s", (_, last, failure) => {
  const messages: AgentMessage[] = [{ info: { ...info, ...last }, parts: [] }];
  expect(failureOf(messages, null)).toBe(failure);
});
