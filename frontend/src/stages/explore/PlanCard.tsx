// The agent's answers in this stage, with a research plan drawn as a card to confirm, edit or skip.

import { ClipboardList, Pencil } from "lucide-react";
import { useState } from "react";
import { useCanSend, useConversation, useRunning, useTurnState } from "@/agent/hooks";
import { Card } from "@/agent/views/Card";
import { AnswerText, type AnswerProps } from "@/agent/views/Parts";
import { Button, Field, Input, Textarea } from "@/ui";
import { splitPlan, type ResearchPlan } from "./plan";
import { confirmPlan, SKIP_PLAN } from "./prompts";

const LISTS = { queries: "正交检索式", include: "纳入标准", exclude: "排除标准" };
const LIST_KEYS = Object.keys(LISTS) as (keyof typeof LISTS)[];

export function AnswerWithPlan({ text, part }: AnswerProps) {
  const { before, plan, after } = splitPlan(text);
  const isLatest = useTurnState((_, latestId) => latestId === part.messageID);
  const running = useRunning();
  if (plan === "unfinished" && !(isLatest && running)) return <AnswerText text={text} />;
  return (
    <>
      <AnswerText text={before} />
      {plan === "unfinished" && <p className="animate-pulse text-xs text-faint">正在拟定调研计划…</p>}
      {typeof plan === "object" && <PlanCard plan={plan} open={isLatest} />}
      <AnswerText text={after} />
    </>
  );
}

function withoutBlankLines(plan: ResearchPlan): ResearchPlan {
  const lists = LIST_KEYS.map((key) => [key, plan[key].map((line) => line.trim()).filter(Boolean)]);
  return { ...plan, ...Object.fromEntries(lists) };
}

/** The plan is `open` until the conversation has moved on. */
function PlanCard({ plan, open }: { plan: ResearchPlan; open: boolean }) {
  const conversation = useConversation();
  const canSend = useCanSend();
  const [edited, setEdited] = useState<ResearchPlan | null>(null);
  const [answers, setAnswers] = useState<Record<string, string>>({});
  const changed = edited && withoutBlankLines(edited);

  const actions = (
    <>
      <Button variant="ghost" disabled={!canSend} onClick={() => conversation.send(SKIP_PLAN)}>
        跳过
      </Button>
      <Button icon={edited ? undefined : Pencil} onClick={() => setEdited(edited ? null : plan)}>
        {edited ? "放弃修改" : "编辑计划"}
      </Button>
      <Button
        variant="primary"
        disabled={!canSend || changed?.queries.length === 0}
        onClick={() => conversation.send(confirmPlan(changed, Object.entries(answers)))}
      >
        确认并开始检索
      </Button>
    </>
  );
  return (
    <Card icon={ClipboardList} title="调研计划确认" actions={open && actions}>
      {open && edited ? <PlanEditor plan={edited} onChange={setEdited} /> : <PlanSummary plan={plan} />}
      {open &&
        plan.questions.map((question) => (
          <Field key={question} label={question}>
            <Input
              placeholder="可不填"
              value={answers[question] ?? ""}
              onChange={({ target }) => setAnswers({ ...answers, [question]: target.value })}
            />
          </Field>
        ))}
    </Card>
  );
}

function PlanSummary({ plan }: { plan: ResearchPlan }) {
  const rows = {
    调研范围: plan.scope,
    [LISTS.queries]: (
      <span className="flex flex-wrap gap-1">
        {plan.queries.map((query, index) => (
          <span key={index} className="rounded bg-accent-soft px-1.5 py-px text-xs text-accent">
            {query}
          </span>
        ))}
      </span>
    ),
    [LISTS.include]: plan.include.join("；"),
    [LISTS.exclude]: plan.exclude.join("；"),
  };
  return (
    <dl className="grid grid-cols-[auto_1fr] gap-x-4 gap-y-2">
      {Object.entries(rows).map(
        ([name, content]) =>
          content && (
            <div key={name} className="contents">
              <dt className="text-xs leading-5 text-faint">{name}</dt>
              <dd className="wrap-anywhere">{content}</dd>
            </div>
          ),
      )}
    </dl>
  );
}

function PlanEditor({ plan, onChange }: { plan: ResearchPlan; onChange: (plan: ResearchPlan) => void }) {
  return (
    <>
      <Field label="调研范围">
        <Textarea rows={2} value={plan.scope} onChange={({ target }) => onChange({ ...plan, scope: target.value })} />
      </Field>
      {LIST_KEYS.map((key) => (
        <Field key={key} label={`${LISTS[key]}（每行一条）`}>
          <Textarea
            rows={Math.max(2, plan[key].length)}
            value={plan[key].join("\n")}
            onChange={({ target }) => onChange({ ...plan, [key]: target.value.split("\n") })}
          />
        </Field>
      ))}
    </>
  );
}
