// How views read a conversation. Each hook selects so little that a streamed piece redraws only its own text.

import { createContext, use, useCallback, useEffect, useMemo, useSyncExternalStore } from "react";
import { useStore } from "zustand";
import { useShallow } from "zustand/shallow";
import type { StageId } from "@/app/stages";
import { useModels, useModelsConfigured } from "@/app/state/models";
import { setStageBusy, useNavigation } from "@/app/state/navigation";
import type { MessagePart } from "@/native/agentRecords";
import type { Conversation } from "./conversation";
import { toolCallsWithDelegated } from "./model/messages";
import { EMPTY_TRANSCRIPT, textOfPart, type Transcript } from "./model/transcript";
import { isRunning, latestMessageId, streamedKey, type Mirror } from "./sessions";

export const ConversationContext = createContext<Conversation | null>(null);

export const useConversation = () => use(ConversationContext)!;

type State = ReturnType<Conversation["store"]["getState"]>;

export function useConversationState<Value>(select: (state: State) => Value): Value {
  return useStore(useConversation().store, select);
}

/** Of the open session, unless another is named. */
export function useTranscript<Value>(select: (transcript: Transcript) => Value, sessionId?: string): Value {
  const openId = useConversationState((state) => state.sessionId);
  const { store } = useConversation().mirror;
  return useStore(store, ({ transcripts }) => select(transcripts[sessionId ?? openId ?? ""] ?? EMPTY_TRANSCRIPT));
}

export const useMessages = (sessionId?: string) => useTranscript((transcript) => transcript.messages, sessionId);

/** Reads the mirror as `useStore` does, but is woken only when the mirror wakes `key` (see `SessionMirror.follow`). */
function useWatched<Value>(key: string, read: (mirror: Mirror) => Value): Value {
  const { mirror } = useConversation();
  const subscribe = useCallback((listener: () => void) => mirror.follow(key, listener), [mirror, key]);
  return useSyncExternalStore(subscribe, () => read(mirror.store.getState()));
}

/**
 * What the view of one message needs of its session, the open one unless another is named: whether it runs, and which
 * message is its last. A streamed piece changes neither, and so wakes none of these views.
 */
export function useTurnState<Value>(
  select: (running: boolean, latestId: string | undefined) => Value,
  sessionId?: string,
): Value {
  const id = useConversationState((state) => sessionId ?? state.sessionId) ?? "";
  return useWatched(id, ({ transcripts }) => select(isRunning(transcripts[id]), latestMessageId(transcripts[id])));
}

export const useRunning = () => useTurnState((running) => running);

/** The text of a part as far as it has arrived. Only a piece of this part wakes the view. */
export function usePartText(part: MessagePart): string {
  const { sessionID, id } = part;
  const streamed = useWatched(streamedKey(sessionID, id), ({ transcripts }) => transcripts[sessionID]?.streamed[id]);
  return textOfPart(part, streamed);
}

/** Whether a message could be sent now. */
export function useCanSend(): boolean {
  const open = useConversationState(({ connection, compacting }) => connection === "open" && !compacting);
  const [running, configured] = [useRunning(), useModelsConfigured()];
  return open && configured && !running;
}

/** The open session's tool calls, with those of its sub-agents. They are gathered anew only when a message changes. */
export function useToolCalls(): MessagePart[] {
  const sessionId = useConversationState((state) => state.sessionId) ?? "";
  const messageLists = useStore(
    useConversation().mirror.store,
    useShallow((mirror) =>
      Object.entries(mirror.transcripts).flatMap(([id, { messages }]) =>
        id === sessionId || mirror.parents[id] ? [messages] : [],
      ),
    ),
  );
  return useMemo(() => toolCallsWithDelegated(messageLists.flat(), sessionId), [messageLists, sessionId]);
}

const working = new Map<StageId, Set<Conversation>>();
const reporting = new WeakSet<Conversation>();

/**
 * Marks the stage on the rail while any of its conversations has the agent at work. That of a project that is no
 * longer shown counts too: its turn goes on in the background.
 */
function reportWork(conversation: Conversation, stage: StageId) {
  if (reporting.has(conversation)) return;
  reporting.add(conversation);
  const busyOnes = working.get(stage) ?? working.set(stage, new Set()).get(stage)!;
  const follow = ({ transcripts }: Mirror) => {
    if (Object.values(transcripts).some(isRunning)) busyOnes.add(conversation);
    else busyOnes.delete(conversation);
    const busy = busyOnes.size > 0;
    if (Boolean(useNavigation.getState().busy[stage]) !== busy) setStageBusy(stage, busy);
  };
  follow(conversation.mirror.store.getState());
  conversation.mirror.store.subscribe(follow);
}

/** Opens the conversation whenever its stage is shown, and marks the stage on the rail while the agent works. */
export function useStageConversation(conversation: Conversation, stage: StageId, active: boolean) {
  const configured = useModelsConfigured();
  const agentReloads = useModels((models) => models.agentReloads);
  useEffect(() => {
    if (active) void conversation.open(configured);
  }, [conversation, active, configured, agentReloads]);
  useEffect(() => reportWork(conversation, stage), [conversation, stage]);
}
