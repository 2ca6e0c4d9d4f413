// What one session has said and done, and the pure function that brings it up to date with an event of the agent.

import type {
  AgentError,
  AgentEvent,
  AgentMessage,
  MessageInfo,
  MessagePart,
  SessionStatus,
} from "@/native/agentRecords";

export interface Transcript {
  messages: AgentMessage[];
  /**
   * By part id, the text that has arrived for a part still being written. It is kept apart from `messages`, so that a
   * streamed piece leaves them, and everything derived from them, untouched.
   */
  streamed: Record<string, string>;
  status: SessionStatus;
  /** A failure that the agent reported beside the messages. It lasts until the next turn. */
  error: AgentError | null;
}

export const IDLE: SessionStatus = { type: "idle" };
export const EMPTY_TRANSCRIPT: Transcript = { messages: [], streamed: {}, status: IDLE, error: null };

/** The session whose transcript the event changes, if any. */
export function sessionOf(event: AgentEvent): string | undefined {
  switch (event.type) {
    case "message.updated":
      return event.properties.info.sessionID;
    case "message.part.updated":
      return event.properties.part.sessionID;
    case "message.part.delta":
    case "session.status":
    case "session.idle":
    case "session.error":
      return event.properties.sessionID;
  }
}

export function reduceTranscript(transcript: Transcript, event: AgentEvent): Transcript {
  switch (event.type) {
    case "message.part.delta": {
      const { partID, field, delta } = event.properties;
      const { streamed } = transcript;
      if (field !== "text") return transcript;
      return { ...transcript, streamed: { ...streamed, [partID]: (streamed[partID] ?? "") + delta } };
    }
    case "message.updated":
      return withInfo(transcript, event.properties.info);
    case "message.part.updated":
      return withPart(transcript, event.properties.part);
    case "session.status":
      return { ...transcript, status: event.properties.status };
    case "session.idle":
      return { ...transcript, status: IDLE };
    case "session.error":
      return { ...transcript, error: event.properties.error ?? {} };
    default:
      return transcript;
  }
}

function withInfo(transcript: Transcript, info: MessageInfo): Transcript {
  const { messages } = transcript;
  const index = messages.findLastIndex((message) => message.info.id === info.id);
  if (index >= 0) return { ...transcript, messages: messages.with(index, { ...messages[index]!, info }) };
  return { ...transcript, messages: [...messages, { info, parts: [] }], error: null };
}

/** A part whose message was missed is dropped; the next catching up brings both. */
function withPart(transcript: Transcript, part: MessagePart): Transcript {
  const index = transcript.messages.findLastIndex(({ info }) => info.id === part.messageID);
  const message = transcript.messages[index];
  if (!message) return transcript;
  const place = message.parts.findIndex(({ id }) => id === part.id);
  const parts = place < 0 ? [...message.parts, part] : message.parts.with(place, part);
  const { [part.id]: _finished, ...others } = transcript.streamed;
  return {
    ...transcript,
    messages: transcript.messages.with(index, { ...message, parts }),
    streamed: part.time?.end ? others : transcript.streamed,
  };
}

/**
 * Replaces the transcript by what the agent has stored. `overtaking` are the events that arrived while that was being
 * read: they may be newer, so they are applied again. Streamed pieces are never stored, and stay as they are.
 */
export function catchUp(
  transcript: Transcript,
  stored: Pick<Transcript, "messages" | "status">,
  overtaking: AgentEvent[],
): Transcript {
  return overtaking
    .filter(({ type }) => type !== "message.part.delta")
    .reduce(reduceTranscript, { ...transcript, ...stored });
}

/** The stored text is whole once the part has ended; until then only the `streamed` pieces exist. */
export function textOfPart(part: MessagePart, streamed: string | undefined): string {
  return (part.time?.end ? part.text : (streamed ?? part.text)) ?? "";
}
