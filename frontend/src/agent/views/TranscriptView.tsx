// The open session from its first turn to what is happening now. It follows the end until the user scrolls up.

import { ArrowDown, RotateCw } from "lucide-react";
import { useEffect, useMemo, useState } from "react";
import { Banner, Button, IconButton, Spinner, useStickToBottom } from "@/ui";
import { useCanSend, useConversation, useMessages, useRunning, useTranscript } from "../hooks";
import { failureOf, turnsOf, type Turn } from "../model/messages";
import { Requests, useRequests } from "./Requests";
import { TurnView } from "./TurnView";

/** Earlier turns are drawn on request: the page lays out all that it holds each time a line is added. */
const TURNS_AT_ONCE = 12;
/**
 * Turns are drawn in blocks of this many, counted from the session's first. A line added to the last turn then lays out
 * its own block and steps over each earlier one whole, where it would otherwise step over every earlier turn.
 */
const TURNS_A_BLOCK = 12;

/** The blocks from turn `first` on, each with its place, which stays as turns are added and earlier ones shown. */
function blocksOf(turns: Turn[], first: number): { place: number; turns: Turn[] }[] {
  const blocks = [];
  for (let start = first; start < turns.length; start = (Math.floor(start / TURNS_A_BLOCK) + 1) * TURNS_A_BLOCK) {
    const place = Math.floor(start / TURNS_A_BLOCK);
    blocks.push({ place, turns: turns.slice(start, (place + 1) * TURNS_A_BLOCK) });
  }
  return blocks;
}

export function TranscriptView() {
  const messages = useMessages();
  const running = useRunning();
  const turns = useMemo(() => turnsOf(messages), [messages]);
  const [first, setFirst] = useState(Math.max(0, turns.length - TURNS_AT_ONCE));
  const { scrollRef, atBottom, scrollToBottom } = useStickToBottom();
  useEffect(() => {
    if (running) scrollToBottom();
  }, [running, scrollToBottom]);

  return (
    <div className="relative min-h-0 flex-1">
      <div ref={scrollRef} role="log" aria-label="对话记录" className="absolute inset-0 overflow-y-auto">
        <div className="mx-auto max-w-3xl space-y-4 px-4 py-5 select-text">
          {first > 0 && (
            <Button variant="ghost" className="w-full" onClick={() => setFirst(Math.max(0, first - TURNS_AT_ONCE))}>
              显示更早的对话（还有 {first} 轮）
            </Button>
          )}
          {blocksOf(turns, first).map((block) => (
            <div key={block.place} className="space-y-4">
              {block.turns.map((turn) => (
                <TurnView key={turn.request.info.id} {...turn} />
              ))}
            </div>
          ))}
          <Requests />
          {running ? <Progress /> : <Failure />}
        </div>
      </div>
      {!atBottom && (
        <IconButton
          icon={ArrowDown}
          label="回到最新"
          variant="secondary"
          className="absolute bottom-2 left-1/2 -translate-x-1/2 rounded-full!"
          onClick={scrollToBottom}
        />
      )}
    </div>
  );
}

function Progress() {
  const { type, attempt, message } = useTranscript((transcript) => transcript.status);
  if (useRequests().length > 0) return null;
  return (
    <p role="status" className="flex items-center gap-1.5 text-xs text-faint">
      <Spinner className="size-3.5" />
      {type === "retry" ? `模型请求失败，正在第 ${attempt} 次重试：${message}` : "智能体正在工作…"}
    </p>
  );
}

function Failure() {
  const conversation = useConversation();
  const failure = useTranscript(({ messages, error }) => failureOf(messages, error));
  const canSend = useCanSend();
  const retry = (
    <Button size="sm" icon={RotateCw} disabled={!canSend} onClick={() => conversation.retry()}>
      重试
    </Button>
  );
  return (
    failure && (
      <Banner tone="danger" actions={retry}>
        {failure}
      </Banner>
    )
  );
}
