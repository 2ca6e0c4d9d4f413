// The page's mirror of the agent's sessions for one stage of one project. Events keep it up to date. The agent sends
// none when it dies, and none are kept while the stream is down, so the mirror also asks while work is running and
// reads the stored messages again whenever it may have missed something.

import { createStore } from "zustand";
import { isRecord, unique } from "@/lib/values";
import {
  getSessionStatuses,
  listMessages,
  listPermissions,
  listQuestions,
  listSessions,
  onAgentEvent,
} from "@/native/agent";
import type { AgentEvent, AgentSession, PermissionRequest, QuestionRequest } from "@/native/agentRecords";
import { subSessionOf, toolCalls } from "./model/messages";
import { sessionsTagged } from "./model/titles";
import { catchUp, EMPTY_TRANSCRIPT, IDLE, reduceTranscript, sessionOf, type Transcript } from "./model/transcript";

export interface Mirror {
  /** Newest first. */
  sessions: AgentSession[];
  /** By session id, for the sessions opened so far and their sub-agents. */
  transcripts: Record<string, Transcript>;
  /** By the id of a sub-agent's session, the session that started it. */
  parents: Record<string, string>;
  permissions: PermissionRequest[];
  questions: QuestionRequest[];
}

const WATCH_MS = 1500;
/** How long the agent may take from accepting a prompt to calling its session busy. */
const START_GRACE_MS = 30_000;

export const isRunning = (transcript: Transcript | undefined) =>
  Boolean(transcript && transcript.status.type !== "idle");

export const latestMessageId = (transcript: Transcript | undefined) => transcript?.messages.at(-1)?.info.id;

/** The key under which the views of one part hear of its streamed text. */
export const streamedKey = (sessionId: string, partId: string) => `${sessionId}\n${partId}`;

/** The parts whose streamed text differs between two versions of a transcript. */
function restreamed(now: Transcript["streamed"], before: Transcript["streamed"]): string[] {
  if (now === before) return [];
  return unique([...Object.keys(now), ...Object.keys(before)]).filter((id) => now[id] !== before[id]);
}

export function rootSession({ parents }: Mirror, sessionId: string): string {
  let id = sessionId;
  while (parents[id]) id = parents[id]!;
  return id;
}

const without = <Item extends { id: string }>(items: Item[], id: string) => items.filter((item) => item.id !== id);

const isOption = (option: unknown) => isRecord(option) && typeof option.label === "string";

/** A question card needs the words of each question and its options; the agent's record is not checked for them. */
const isAskable = ({ questions }: QuestionRequest) =>
  Array.isArray(questions) &&
  questions.every(
    (question: unknown) =>
      isRecord(question) &&
      typeof question.question === "string" &&
      Array.isArray(question.options) &&
      question.options.every(isOption),
  );

export class SessionMirror {
  readonly store = createStore<Mirror>(() => ({
    sessions: [],
    transcripts: {},
    parents: {},
    permissions: [],
    questions: [],
  }));
  private workspaceDir = "";
  private listening?: Promise<unknown>;
  private watching = false;
  /** By session id, when a prompt was sent that the agent has not started on yet. */
  private readonly awaited = new Map<string, number>();
  /** One list for each read in progress, of the events that arrived since it began. */
  private readonly overtaking = new Set<AgentEvent[]>();
  /**
   * By key, the views of single messages and parts. A long transcript has hundreds, and waking each of them to compare
   * on every streamed piece would cost more than drawing the piece, so they hear only of what they read.
   */
  private readonly followers = new Map<string, Set<() => void>>();

  constructor(private readonly tag: string) {
    this.store.subscribe((now, before) => this.wakeFollowers(now.transcripts, before.transcripts));
  }

  /**
   * Calls `listener` when what is kept under `key` changes: a session's id, for whether it runs and which message is its
   * last, or `streamedKey`, for the streamed text of a part. Gives the function that stops it.
   */
  follow(key: string, listener: () => void): () => void {
    const listeners = this.followers.get(key) ?? this.followers.set(key, new Set()).get(key)!;
    listeners.add(listener);
    return () => {
      listeners.delete(listener);
      if (listeners.size === 0) this.followers.delete(key);
    };
  }

  async connect(workspaceDir: string) {
    this.workspaceDir = workspaceDir;
    await (this.listening ??= onAgentEvent((event) => this.receive(event)));
    this.store.setState({ sessions: sessionsTagged(await listSessions(workspaceDir), this.tag) });
  }

  /** Reads a session and its sub-agents as the agent has stored them. This restarts an agent that has died. */
  async read(sessionId: string) {
    const { workspaceDir } = this;
    const arrived: AgentEvent[] = [];
    this.overtaking.add(arrived);
    try {
      const messages = await listMessages(workspaceDir, sessionId);
      const [statuses, permissions, questions] = await Promise.all([
        getSessionStatuses(workspaceDir).catch(() => null),
        listPermissions(workspaceDir, sessionId).catch(() => []),
        listQuestions(workspaceDir).catch(() => []),
      ]);
      const status = statuses?.[sessionId] ?? (this.isAwaited(sessionId) ? { type: "busy" as const } : IDLE);
      const own = arrived.filter((event) => sessionOf(event) === sessionId);
      this.update(sessionId, (transcript) => catchUp(transcript, { messages, status }, own));
      this.replaceRequests(sessionId, permissions, questions);
      for (const event of arrived) this.trackRequests(event);
      await this.readSubSessions(sessionId, unique(toolCalls(messages).flatMap((call) => subSessionOf(call) ?? [])));
    } finally {
      this.overtaking.delete(arrived);
    }
  }

  /** Takes in a session that has just been made or renamed. */
  add(session: AgentSession) {
    this.store.setState(({ sessions }) => ({
      sessions: sessionsTagged([session, ...without(sessions, session.id)], this.tag),
    }));
  }

  forget(sessionId: string) {
    this.store.setState(({ sessions, transcripts: { [sessionId]: _gone, ...transcripts } }) => ({
      sessions: without(sessions, sessionId),
      transcripts,
    }));
  }

  /** Shows the session as running from the moment a prompt is on its way. */
  expectTurn(sessionId: string) {
    this.awaited.set(sessionId, Date.now());
    this.update(sessionId, (transcript) => ({ ...transcript, status: { type: "busy" }, error: null }));
  }

  /** From here on, only the agent says whether the session is running. */
  stopExpecting(sessionId: string) {
    this.awaited.delete(sessionId);
  }

  endTurn(sessionId: string) {
    this.stopExpecting(sessionId);
    this.update(sessionId, (transcript) => ({ ...transcript, status: IDLE }));
    this.replaceRequests(sessionId, [], []);
  }

  /** Drops a permission request or a question that has been answered. */
  settle(requestId: string) {
    this.store.setState(({ permissions, questions }) => ({
      permissions: without(permissions, requestId),
      questions: without(questions, requestId),
    }));
  }

  private receive(event: AgentEvent) {
    for (const arrived of this.overtaking) arrived.push(event);
    if (event.type === "server.connected") return this.readAgain(this.runningSessions());
    if (event.type === "session.created" || event.type === "session.updated") return this.track(event.properties.info);
    this.trackRequests(event);
    const sessionId = sessionOf(event);
    if (!sessionId || !this.knows(sessionId)) return;
    if (event.type.startsWith("session.")) this.stopExpecting(sessionId);
    this.update(sessionId, (transcript) => reduceTranscript(transcript, event));
    if (event.type === "session.idle") this.readAgain([sessionId]);
  }

  private track(session: AgentSession) {
    const { id, parentID } = session;
    if (parentID && this.knows(parentID)) this.adoptSubSession(id, parentID);
    else if (this.store.getState().sessions.some((known) => known.id === id)) this.add(session);
  }

  private trackRequests({ type, properties }: AgentEvent) {
    const { permissions, questions } = this.store.getState();
    if (type === "permission.replied" || type === "question.replied" || type === "question.rejected") {
      this.settle(properties.requestID);
    } else if ((type === "permission.asked" || type === "permission.updated") && this.knows(properties.sessionID)) {
      this.store.setState({ permissions: [...without(permissions, properties.id), properties] });
    } else if (type === "question.asked" && this.knows(properties.sessionID) && isAskable(properties)) {
      this.store.setState({ questions: [...without(questions, properties.id), properties] });
    }
  }

  private replaceRequests(sessionId: string, permissions: PermissionRequest[], questions: QuestionRequest[]) {
    const merge = <Request extends { sessionID: string }>(old: Request[], stored: Request[]) => [
      ...old.filter(({ sessionID }) => sessionID !== sessionId),
      ...stored.filter(({ sessionID }) => sessionID === sessionId),
    ];
    this.store.setState((old) => ({
      permissions: merge(old.permissions, permissions),
      questions: merge(old.questions, questions.filter(isAskable)),
    }));
  }

  private adoptSubSession(id: string, parentId: string) {
    if (this.knows(id)) return;
    this.store.setState(({ parents }) => ({ parents: { ...parents, [id]: parentId } }));
    this.update(id, () => EMPTY_TRANSCRIPT);
  }

  /** A sub-agent's session may be gone; its parent's record of the task still shows. */
  private async readSubSessions(parentId: string, ids: string[]) {
    const unread = ids.filter((id) => !this.knows(id));
    for (const id of unread) this.adoptSubSession(id, parentId);
    await Promise.allSettled(unread.map((id) => this.read(id)));
  }

  /** When even the read fails, the agent is gone for good, and so is the turn. */
  private readAgain(sessionIds: string[]) {
    for (const id of sessionIds) this.read(id).catch(() => this.knows(id) && this.endTurn(id));
  }

  private update(sessionId: string, change: (transcript: Transcript) => Transcript) {
    const { transcripts } = this.store.getState();
    const transcript = change(transcripts[sessionId] ?? EMPTY_TRANSCRIPT);
    this.store.setState({ transcripts: { ...transcripts, [sessionId]: transcript } });
    if (isRunning(transcript) && !this.watching) void this.watch();
  }

  private async watch() {
    this.watching = true;
    while (this.runningSessions().length > 0) {
      await new Promise((resolve) => setTimeout(resolve, WATCH_MS));
      const statuses = await getSessionStatuses(this.workspaceDir).catch(() => null);
      const isSilent = (id: string) => (statuses?.[id] ?? IDLE).type === "idle" && !this.isAwaited(id);
      if (this.overtaking.size === 0) this.readAgain(this.runningSessions().filter(isSilent));
    }
    this.watching = false;
  }

  private wakeFollowers(now: Mirror["transcripts"], before: Mirror["transcripts"]) {
    if (now === before || this.followers.size === 0) return;
    const wake = (key: string) => this.followers.get(key)?.forEach((listener) => listener());
    for (const id of unique([...Object.keys(now), ...Object.keys(before)])) {
      const [next, last] = [now[id] ?? EMPTY_TRANSCRIPT, before[id] ?? EMPTY_TRANSCRIPT];
      if (next === last) continue;
      if (isRunning(next) !== isRunning(last) || latestMessageId(next) !== latestMessageId(last)) wake(id);
      for (const partId of restreamed(next.streamed, last.streamed)) wake(streamedKey(id, partId));
    }
  }

  private knows(sessionId: string): boolean {
    return sessionId in this.store.getState().transcripts;
  }

  private isAwaited(sessionId: string): boolean {
    return Date.now() - (this.awaited.get(sessionId) ?? -Infinity) < START_GRACE_MS;
  }

  private runningSessions(): string[] {
    const { transcripts } = this.store.getState();
    return Object.keys(transcripts).filter((id) => isRunning(transcripts[id]));
  }
}
