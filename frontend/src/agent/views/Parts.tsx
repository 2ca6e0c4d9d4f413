// The pieces of the agent's messages: text as it streams, reasoning, tool calls, and the work of sub-agents.

import { Check, CircleSlash, X } from "lucide-react";
import { createContext, memo, use, useDeferredValue, type ComponentType } from "react";
import type { AgentMessage, MessagePart } from "@/native/agentRecords";
import { Badge, cx, Disclosure, Markdown, Spinner } from "@/ui";
import { useConversationState, useMessages, usePartText, useTurnState } from "../hooks";
import { isSpoken, subSessionOf, toolCalls } from "../model/messages";
import { describeCall } from "../model/tools";
import { renderCitation } from "./Citation";

export interface AnswerProps {
  text: string;
  part: MessagePart;
}

export function AnswerText({ text }: { text: string }) {
  return text.trim() && <Markdown text={text} renderAnchor={renderCitation} className="text-base" />;
}

/** Lets a stage draw the agent's text itself, to turn a part of it into a card. */
export const AnswerContext = createContext<ComponentType<AnswerProps>>(AnswerText);

const MAX_OUTPUT = 4000;
const UNFOLDED = "my-1 ml-1.5 border-l pl-3";

/** Deferred, so that pieces arriving faster than they can be typeset are drawn together. */
const useDeferredText = (part: MessagePart) => useDeferredValue(usePartText(part));

export const Reply = memo(function Reply({ message: { info, parts } }: { message: AgentMessage }) {
  const running = useTurnState((running, latestId) => running && latestId === info.id, info.sessionID);
  return parts.map((part) => {
    if (isSpoken(part)) return <Answer key={part.id} part={part} />;
    if (part.type === "reasoning") return <Reasoning key={part.id} part={part} running={running} />;
    return part.type === "tool" && <ToolCall key={part.id} call={part} running={running} />;
  });
});

function Answer({ part }: { part: MessagePart }) {
  const View = use(AnswerContext);
  return <View text={useDeferredText(part)} part={part} />;
}

function Reasoning({ part, running }: { part: MessagePart; running: boolean }) {
  const text = useDeferredText(part).trim();
  if (!text) return null;
  return (
    <Disclosure title={running && !part.time?.end ? "正在思考…" : "思考过程"}>
      <p className={cx(UNFOLDED, "text-xs wrap-anywhere whitespace-pre-wrap text-muted")}>{text}</p>
    </Disclosure>
  );
}

function CallState({ call, running, failed }: { call: MessagePart; running: boolean; failed: boolean }) {
  if (failed) return <X aria-label="失败" className="size-3.5 text-danger" />;
  if (call.state?.status === "completed") return <Check aria-label="完成" className="size-3.5 text-success" />;
  return running ? <Spinner className="size-3.5" /> : <CircleSlash aria-label="未完成" className="size-3.5" />;
}

const ToolCall = memo(function ToolCall({ call, running }: { call: MessagePart; running: boolean }) {
  const workspaceDir = useConversationState((state) => state.workspaceDir);
  const { title, subject, outcome, failed } = describeCall(call, workspaceDir);
  const subSession = subSessionOf(call);
  const heading = (
    <>
      <CallState call={call} running={running} failed={failed} />
      <span className="shrink-0 font-medium">{title}</span>
      <span className="ml-0.5 truncate text-faint">{subject}</span>
      {outcome && <Badge tone={failed ? "danger" : "neutral"}>{outcome}</Badge>}
    </>
  );
  return (
    <div>
      <Disclosure title={heading}>
        <div className={cx(UNFOLDED, "flex flex-col gap-1")}>
          {subSession ? <SubAgent sessionId={subSession} /> : <CallDetails call={call} />}
        </div>
      </Disclosure>
      {subSession && call.state?.status === "running" && running && <LatestStep sessionId={subSession} />}
    </div>
  );
});

function CallDetails({ call: { state } }: { call: MessagePart }) {
  const sections = { 参数: JSON.stringify(state?.input ?? {}, null, 2), 结果: state?.output, 错误: state?.error };
  return Object.entries(sections).map(
    ([name, content]) =>
      content && (
        <section key={name}>
          <h4 className="text-2xs text-faint">{name}</h4>
          <pre className="max-h-48 overflow-auto rounded-md bg-hover px-2 py-1.5 font-mono text-2xs wrap-anywhere whitespace-pre-wrap">
            {content.length > MAX_OUTPUT ? `${content.slice(0, MAX_OUTPUT)}\n…` : content}
          </pre>
        </section>
      ),
  );
}

function SubAgent({ sessionId }: { sessionId: string }) {
  const replies = useMessages(sessionId).filter(({ info }) => info.role === "assistant");
  if (replies.length === 0) return <p className="text-xs text-faint">子代理还没有回复。</p>;
  return replies.map((reply) => <Reply key={reply.info.id} message={reply} />);
}

/** What a sub-agent is doing now, shown without unfolding its task. */
function LatestStep({ sessionId }: { sessionId: string }) {
  const workspaceDir = useConversationState((state) => state.workspaceDir);
  const call = toolCalls(useMessages(sessionId)).at(-1);
  const { title, subject } = call ? describeCall(call, workspaceDir) : { title: "正在思考…", subject: "" };
  return (
    <p role="status" className="truncate pl-9 text-xs text-faint">
      {title} {subject}
    </p>
  );
}
