// Where the user writes to the agent, under its to-do list and whatever keeps it from working.

import { Circle, CircleCheck, CircleDot, CircleSlash, FileText, FolderOpen, Paperclip } from "lucide-react";
import { useEffect, useMemo, useRef, type DragEvent, type ReactNode } from "react";
import { ModelNotice } from "@/app/settings/ModelNotice";
import { useContextLimit, useModelsConfigured } from "@/app/state/models";
import { baseName } from "@/lib/paths";
import { Attachment, Banner, Button, Composer, cx, Disclosure, Gauge, IconButton, Menu } from "@/ui";
import { chooseFiles, chooseFolder, uploadOf } from "../attachments";
import { useConversation, useConversationState, useMessages, useRunning } from "../hooks";
import { contextTokens, todosOf } from "../model/messages";
import { useAgentRuntime } from "../runtime";

export interface MessageBoxProps {
  placeholder: string;
  /** The stage's own options, beside the attachment button. */
  tools?: ReactNode;
  /** What the stage sends along, beside the attachments. */
  extras?: ReactNode;
}

/** Without this the web view takes a dropped file for a page to open, and the box never hears of it. */
function acceptFiles(event: DragEvent<HTMLTextAreaElement>) {
  if (!event.dataTransfer.types.includes("Files")) return;
  event.preventDefault();
  event.dataTransfer.dropEffect = "copy";
}

export function MessageBox({ placeholder, tools, extras }: MessageBoxProps) {
  const conversation = useConversation();
  const { draft, attachments, attaching, compacting, connection, workspaceDir } = useConversationState((all) => all);
  const configured = useModelsConfigured();
  const running = useRunning();
  const box = useRef<HTMLTextAreaElement>(null);
  // A draft that a suggestion or an edit puts here is meant to be worked on.
  const hasDraft = draft !== "";
  useEffect(() => {
    if (hasDraft) box.current?.focus();
  }, [hasDraft]);

  function attachTransferred(event: { preventDefault: () => void }, { files }: DataTransfer) {
    if (files.length === 0) return;
    event.preventDefault();
    const uploads = [...files].map(uploadOf);
    void conversation.attach(() => uploads);
  }

  const ready = configured && connection !== "closed" && !attaching && !compacting;
  const attachMenu = [
    { label: "添加文件…", icon: FileText, onSelect: () => conversation.attach(chooseFiles) },
    { label: "添加文件夹…", icon: FolderOpen, onSelect: () => conversation.attach(chooseFolder) },
  ];
  return (
    <div className="flex flex-col gap-2">
      <SetupNotice />
      <TodoList />
      <Composer
        ref={box}
        label="给智能体的消息"
        placeholder={placeholder}
        value={draft}
        busy={running}
        canSubmit={ready && (draft.trim() !== "" || attachments.length > 0)}
        onChange={(text) => conversation.store.setState({ draft: text })}
        onSubmit={() => conversation.sendDraft()}
        onStop={() => conversation.stop()}
        onPaste={(event) => attachTransferred(event, event.clipboardData)}
        onDragOver={acceptFiles}
        onDrop={(event) => attachTransferred(event, event.dataTransfer)}
        header={
          <>
            {extras}
            <Attachments />
          </>
        }
        tools={
          <>
            <Menu side="top" items={attachMenu}>
              <IconButton
                icon={Paperclip}
                label="添加附件"
                tooltipSide="top"
                busy={attaching}
                disabled={!workspaceDir}
              />
            </Menu>
            {tools}
            <ContextGauge />
          </>
        }
      />
    </div>
  );
}

function Attachments() {
  const { store } = useConversation();
  const attachments = useConversationState((state) => state.attachments);
  return attachments.map(({ path, image }, index) => {
    const Icon = path.endsWith("/") ? FolderOpen : FileText;
    const remove = () => store.setState({ attachments: attachments.toSpliced(index, 1) });
    return (
      <Attachment key={path} label={`不附带 ${baseName(path)}`} onRemove={remove}>
        {image ? <img src={image} alt="" className="size-5 rounded-xs object-cover" /> : <Icon className="size-3.5" />}
        <span className="truncate">{baseName(path)}</span>
      </Attachment>
    );
  });
}

function ContextGauge() {
  const limit = useContextLimit(useConversation().profile.modelTier());
  const used = contextTokens(useMessages());
  if (!limit || used === 0) return null;
  return (
    <span className="ml-auto flex">
      <Gauge value={used / limit} label={`上下文已用 ${used.toLocaleString()} / ${limit.toLocaleString()} tokens`} />
    </span>
  );
}

function SetupNotice() {
  const conversation = useConversation();
  const trouble = useConversationState((state) => state.trouble);
  const status = useAgentRuntime((runtime) => runtime.status);
  const configured = useModelsConfigured();
  const retry = (
    <Button size="sm" onClick={() => conversation.open(configured)}>
      重试
    </Button>
  );
  if (trouble) {
    return (
      <Banner tone="danger" actions={retry}>
        智能体未能就绪：{trouble}
        {status?.binary_source === "missing" && " 请重新安装本应用，或把 opencode 程序放到 PATH 中。"}
      </Banner>
    );
  }
  if (configured && status?.healthy && !status.mcp_connected) {
    return (
      <Banner tone="warning" actions={retry}>
        智能体尚未连上科研工具，检索、编译与门禁暂不可用。
      </Banner>
    );
  }
  return <ModelNotice />;
}

const TODO_ICONS = { pending: Circle, in_progress: CircleDot, completed: CircleCheck, cancelled: CircleSlash };

function TodoList() {
  const messages = useMessages();
  const todos = useMemo(() => todosOf(messages), [messages]);
  const open = todos.filter(({ status }) => status === "pending" || status === "in_progress");
  const current = open.find(({ status }) => status === "in_progress") ?? open[0];
  if (!current) return null;
  const title = (
    <>
      <span className="shrink-0 font-medium tabular-nums">
        任务 {todos.length - open.length}/{todos.length}
      </span>
      <span className="ml-1 truncate text-faint">{current.content}</span>
    </>
  );
  return (
    <Disclosure title={title} className="rounded-lg border bg-canvas px-2 py-0.5">
      <ul aria-label="任务清单" className="max-h-40 space-y-1 overflow-y-auto px-0.5 py-1.5 text-xs">
        {todos.map((todo, index) => {
          const Icon = TODO_ICONS[todo.status] ?? Circle;
          return (
            <li key={index} className={cx("flex gap-1.5", !open.includes(todo) && "text-faint line-through")}>
              <Icon className={cx("mt-0.5 size-3.5", todo === current ? "text-accent" : "text-faint")} />
              {todo.content}
            </li>
          );
        })}
      </ul>
    </Disclosure>
  );
}
