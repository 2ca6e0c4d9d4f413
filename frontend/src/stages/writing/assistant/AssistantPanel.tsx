// The assistant's side panel: its threads, the conversation and the question box.

import { Plus, Sparkles, Trash2 } from "lucide-react";
import { useStore } from "zustand";
import { useModelsConfigured } from "@/app/state/models";
import { openSettings } from "@/app/state/navigation";
import { Button, confirm, EmptyState, IconButton, Select, Toolbar, useStickToBottom } from "@/ui";
import { useWorkspace } from "../session/workspace";
import type { Assistant } from "./assistant";
import { MessageView } from "./MessageView";
import { SUGGESTIONS } from "./prompts";
import { QuestionBox } from "./QuestionBox";

export function AssistantPanel() {
  const workspace = useWorkspace();
  const assistant = workspace.assistantFor(useStore(workspace.build.store, (build) => build.manuscript ?? ""));
  const { threads, threadId, messages, running } = useStore(assistant.store);
  const configured = useModelsConfigured();
  const settled = !running && messages.length > 0;

  async function deleteThread() {
    const question = { title: "删除这段对话？", message: "稿件不受影响，但其中的修改将无法再从这里撤销。" };
    if (await confirm({ ...question, confirmLabel: "删除", danger: true })) assistant.deleteThread();
  }

  return (
    <>
      <Toolbar className="h-9! gap-0.5! px-1.5!">
        <Select
          variant="ghost"
          label="切换对话"
          className="mr-auto font-medium"
          disabled={running}
          value={threadId}
          onChange={(id) => assistant.showThread(id)}
          options={threads.map(({ id, title }) => ({ value: id, label: title }))}
        />
        <IconButton icon={Plus} size="sm" label="新对话" disabled={!settled} onClick={() => assistant.startThread()} />
        <IconButton
          icon={Trash2}
          size="sm"
          label="删除对话"
          disabled={!settled && (running || threads.length === 1)}
          onClick={deleteThread}
        />
      </Toolbar>
      {messages.length > 0 ? (
        <Transcript key={threadId} assistant={assistant} />
      ) : (
        <Introduction assistant={assistant} configured={configured} />
      )}
      <div className="shrink-0 p-2 pt-0">
        <QuestionBox assistant={assistant} disabled={!configured} />
      </div>
    </>
  );
}

function Transcript({ assistant }: { assistant: Assistant }) {
  const { messages, running } = useStore(assistant.store);
  const { scrollRef } = useStickToBottom();
  return (
    <div ref={scrollRef} role="log" aria-label="对话" className="min-h-0 flex-1 overflow-y-auto">
      <div className="flex flex-col gap-4 p-3">
        {messages.map((message) => (
          <MessageView key={message.id} {...{ assistant, message }} running={running && message === messages.at(-1)} />
        ))}
      </div>
    </div>
  );
}

function Introduction({ assistant, configured }: { assistant: Assistant; configured: boolean }) {
  return (
    <div className="min-h-0 flex-1 overflow-y-auto">
      <EmptyState
        icon={Sparkles}
        tone="accent"
        title="LaTeX 写作助手"
        description="它能读写工程文件、编译排错、引用文献库。每处修改都以差异呈现，可接受或撤销。"
      >
        {configured ? (
          <div className="flex flex-col gap-1.5">
            {SUGGESTIONS.map((draft) => (
              <Button key={draft} size="sm" onClick={() => assistant.store.setState({ draft })}>
                {draft}
              </Button>
            ))}
          </div>
        ) : (
          <Button variant="primary" onClick={openSettings}>
            登录并选择模型
          </Button>
        )}
      </EmptyState>
    </div>
  );
}
