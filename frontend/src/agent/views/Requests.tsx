// What the agent is waiting for the user to decide: permission to use a tool, and answers to its questions.

import { MessageCircleQuestion, ShieldAlert } from "lucide-react";
import { useState } from "react";
import { useStore } from "zustand";
import { useShallow } from "zustand/shallow";
import type { PermissionRequest, Question, QuestionRequest } from "@/native/agentRecords";
import { text } from "@/storage/stored";
import { Button, cx, Input } from "@/ui";
import { useConversation, useConversationState } from "../hooks";
import { permissionTitle } from "../model/tools";
import { rootSession } from "../sessions";
import { Card } from "./Card";

/** Those of the open session and of its sub-agents. */
export function useRequests(): (PermissionRequest | QuestionRequest)[] {
  const sessionId = useConversationState((state) => state.sessionId);
  return useStore(
    useConversation().mirror.store,
    useShallow((mirror) =>
      [...mirror.permissions, ...mirror.questions].filter(
        (request) => rootSession(mirror, request.sessionID) === sessionId,
      ),
    ),
  );
}

export function Requests() {
  return useRequests().map((request) =>
    "questions" in request ? (
      <QuestionCard key={request.id} request={request} />
    ) : (
      <PermissionCard key={request.id} request={request} />
    ),
  );
}

function PermissionCard({ request }: { request: PermissionRequest }) {
  const conversation = useConversation();
  const actions = (
    <>
      <Button onClick={() => conversation.replyPermission(request, "reject")}>拒绝</Button>
      <Button onClick={() => conversation.replyPermission(request, "always")}>总是允许</Button>
      <Button variant="primary" onClick={() => conversation.replyPermission(request, "once")}>
        允许一次
      </Button>
    </>
  );
  const title = `需要你的批准：${request.title ?? permissionTitle(request.permission)}`;
  return (
    <Card icon={ShieldAlert} tone="warning" title={title} actions={actions}>
      <pre className="max-h-48 overflow-auto rounded-md bg-hover px-2.5 py-2 font-mono text-xs wrap-anywhere whitespace-pre-wrap">
        {text(request.metadata?.command) || request.patterns.join("\n")}
      </pre>
    </Card>
  );
}

interface Answer {
  chosen: string[];
  typed: string;
}

function QuestionCard({ request: { id, questions } }: { request: QuestionRequest }) {
  const conversation = useConversation();
  const [answers, setAnswers] = useState(() => questions.map((): Answer => ({ chosen: [], typed: "" })));
  const lists = answers.map(({ chosen, typed }) => [...chosen, typed.trim()].filter(Boolean));
  const complete = lists.every((list) => list.length > 0);
  const actions = (
    <>
      <Button onClick={() => conversation.answerQuestion(id, null)}>不回答</Button>
      <Button variant="primary" disabled={!complete} onClick={() => conversation.answerQuestion(id, lists)}>
        提交回答
      </Button>
    </>
  );
  return (
    <Card icon={MessageCircleQuestion} title="智能体等待你的确认" actions={actions}>
      {questions.map((question, index) => (
        <QuestionField
          key={index}
          question={question}
          answer={answers[index]!}
          onChange={(answer) => setAnswers(answers.with(index, answer))}
        />
      ))}
    </Card>
  );
}

function QuestionField(props: { question: Question; answer: Answer; onChange: (answer: Answer) => void }) {
  const { question, options, multiple, custom = true } = props.question;
  const { chosen, typed } = props.answer;
  function choose(label: string) {
    if (!multiple) return props.onChange({ chosen: [label], typed: "" });
    props.onChange({
      typed,
      chosen: chosen.includes(label) ? chosen.filter((old) => old !== label) : [...chosen, label],
    });
  }
  return (
    <div role="group" aria-label={question} className="flex flex-col gap-1.5">
      <p className="font-medium wrap-anywhere">
        {question}
        {multiple && <span className="font-normal text-faint">（可多选）</span>}
      </p>
      {options.map(({ label, description }) => (
        <button
          key={label}
          type="button"
          aria-pressed={chosen.includes(label)}
          onClick={() => choose(label)}
          className={cx(
            "rounded-lg border px-2.5 py-1.5 text-left wrap-anywhere",
            chosen.includes(label) ? "border-accent bg-accent-soft" : "hover:bg-hover",
          )}
        >
          <span className="block">{label}</span>
          <span className="block text-xs text-muted">{description}</span>
        </button>
      ))}
      {custom && (
        <Input
          aria-label="自己填写回答"
          placeholder="或自己填写…"
          value={typed}
          onChange={({ target }) => props.onChange({ chosen: multiple ? chosen : [], typed: target.value })}
        />
      )}
    </div>
  );
}
