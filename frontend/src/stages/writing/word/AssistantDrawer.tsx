// The assistant drawer at the right of the pages: the mode, the conversation about this document, and what became of
// each proposed edit.

import { Ban, Check, CircleHelp } from "lucide-react";
import { useState } from "react";
import { Composer, Markdown, SegmentedControl, type TabOption } from "@/ui";
import { ask, stop, useAssistant, type AssistantTurn, type EditOutcome } from "./assistant";
import type { AssistantMode } from "./edits";

const MODES: TabOption<AssistantMode>[] = [
  { value: "问答", label: "问答" },
  { value: "留痕", label: "留痕" },
  { value: "直改", label: "直改" },
];

const MODE_HINTS: Record<AssistantMode, string> = {
  问答: "只读：助手回答问题，不改动文稿。",
  留痕: "助手的修改以修订标记写入，逐条接受或拒绝。",
  直改: "助手的修改直接写入正文。",
};

export function AssistantDrawer() {
  const mode = useAssistant((assistant) => assistant.mode);
  const turns = useAssistant((assistant) => assistant.turns);
  const running = useAssistant((assistant) => assistant.running);
  const [question, setQuestion] = useState("");
  const submit = () => {
    if (!question.trim()) return;
    void ask(question.trim());
    setQuestion("");
  };
  return (
    <aside className="flex w-[340px] shrink-0 flex-col border-l bg-surface" aria-label="Word 写作助手">
      <div className="flex h-10 shrink-0 items-center gap-2 border-b px-3">
        <span className="flex-1 text-sm font-medium">写作助手</span>
        <SegmentedControl
          label="助手模式"
          value={mode}
          options={MODES}
          onChange={(next) => useAssistant.setState({ mode: next })}
        />
      </div>
      <p className="border-b px-3 py-1.5 text-2xs text-muted">{MODE_HINTS[mode]}</p>
      <div className="min-h-0 flex-1 space-y-3 overflow-y-auto p-3">
        {turns.map((turn, index) => (
          <Turn key={index} turn={turn} />
        ))}
      </div>
      <div className="border-t p-2">
        <Composer
          label="向写作助手提问"
          placeholder="例如：润色第 3 段，保持术语不变"
          value={question}
          onChange={setQuestion}
          onSubmit={submit}
          busy={running !== null}
          onStop={stop}
        />
      </div>
    </aside>
  );
}

function Turn({ turn }: { turn: AssistantTurn }) {
  return (
    <div className="space-y-2 text-sm">
      <p className="rounded-lg bg-accent-soft px-2.5 py-1.5">{turn.question}</p>
      {turn.answer && <Markdown text={turn.answer} />}
      {turn.edits?.map((edit, index) => (
        <EditCard key={index} edit={edit} />
      ))}
      {turn.failure && <p className="text-xs text-danger">{turn.failure}</p>}
      {!turn.answer && !turn.failure && <p className="text-xs text-muted">助手正在阅读文稿…</p>}
    </div>
  );
}

const OUTCOMES = {
  applied: { icon: Check, label: "已写入", tone: "text-success" },
  blocked: { icon: Ban, label: "已拦截", tone: "text-danger" },
  missing: { icon: CircleHelp, label: "未找到原文", tone: "text-warning" },
};

function EditCard({ edit }: { edit: EditOutcome }) {
  const { icon: Icon, label, tone } = OUTCOMES[edit.state];
  return (
    <div className="rounded-lg border p-2 text-xs" data-edit-state={edit.state}>
      <div className={`mb-1 flex items-center gap-1 font-medium ${tone}`}>
        <Icon className="size-3.5" />
        {label}
        {edit.why && `：${edit.why}`}
        <span className="ml-auto text-faint">{edit.paragraph}</span>
      </div>
      <p className="text-danger line-through">{edit.original}</p>
      <p className="text-success">{edit.revised}</p>
      {edit.reason && <p className="mt-1 text-muted">{edit.reason}</p>}
    </div>
  );
}
