// One message of the conversation: a question, or a reply with its steps and the files that it changed.

import { Check, FileDiff, X } from "lucide-react";
import { memo, useMemo } from "react";
import { baseName } from "@/lib/paths";
import { Badge, Banner, Button, Disclosure, Markdown, Spinner } from "@/ui";
import { useWorkspace } from "../session/workspace";
import type { Assistant } from "./assistant";
import { countChangedLines } from "./edits";
import type { Message, ModifiedFile, Step } from "./messages";

interface MessageViewProps {
  assistant: Assistant;
  message: Message;
  /** The reply is still being made. */
  running: boolean;
}

const STEP_ICONS = {
  running: <Spinner className="size-3" />,
  done: <Check aria-label="完成" className="size-3 text-success" />,
  failed: <X aria-label="失败" className="size-3 text-danger" />,
};

export const MessageView = memo(function MessageView(props: MessageViewProps) {
  const { role, content, reasoning, steps = [], modifiedFiles, error } = props.message;
  if (role === "user") return <QuestionView message={props.message} />;
  const thinking: Step[] =
    props.running && steps.at(-1)?.state !== "running" ? [{ title: "正在思考…", state: "running" }] : [];
  return (
    <article aria-label="助手的回复" className="flex flex-col gap-2">
      {reasoning && (
        <Disclosure title="思考过程">
          <p className="ml-1.5 border-l pl-3 text-xs wrap-anywhere whitespace-pre-wrap text-muted">{reasoning}</p>
        </Disclosure>
      )}
      <ol className="flex flex-col gap-0.5 text-xs text-muted empty:hidden">
        {[...steps, ...thinking].map(({ title, state }, index) => (
          <li key={index} className="flex items-center gap-1.5">
            {STEP_ICONS[state]}
            <span className="truncate">{title}</span>
          </li>
        ))}
      </ol>
      {content && <Markdown text={content} className="text-sm!" />}
      {modifiedFiles?.map((file) => (
        <EditCard key={file.path} {...props} file={file} />
      ))}
      {error && <Banner tone="warning">{error}</Banner>}
    </article>
  );
});

function QuestionView({ message: { content, quote, images } }: { message: Message }) {
  return (
    <article aria-label="我的提问" className="ml-6 flex flex-col gap-1.5 self-end rounded-xl bg-pressed px-3 py-2">
      {quote && (
        <p className="line-clamp-3 border-l-2 border-line-strong pl-2 font-mono text-2xs wrap-anywhere text-muted">
          {quote}
        </p>
      )}
      {images?.map((url, index) => (
        <img key={index} src={url} alt="附图" className="max-h-32 self-start rounded-md" />
      ))}
      <p className="wrap-anywhere whitespace-pre-wrap">{content}</p>
    </article>
  );
}

function EditCard({ assistant, message, running, file }: MessageViewProps & { file: ModifiedFile }) {
  const workspace = useWorkspace();
  const { added, removed } = useMemo(() => countChangedLines(file), [file]);
  const title = `${baseName(file.path)}（助手的修改）`;
  const open = file.verdict === "open" && !running;

  async function judge(verdict: "accepted" | "undone") {
    await assistant.judge(message.id, file, verdict);
    if (workspace.view.getState().comparison?.title === title) workspace.showSource(null);
  }

  const actions = [
    { label: "撤销", run: () => judge("undone") },
    { label: "接受", run: () => judge("accepted") },
  ];
  const content = { original: file.before, modified: file.after };

  return (
    <div
      role="group"
      aria-label={`对 ${file.path} 的修改`}
      className="flex items-center gap-1 rounded-lg border bg-surface p-1"
    >
      <button
        type="button"
        title={`查看 ${file.path} 的差异`}
        onClick={() => workspace.showSource({ title, path: file.path, content, actions: open ? actions : [] })}
        className="flex h-6 min-w-0 flex-1 items-center gap-1.5 rounded-md px-1.5 text-xs hover:bg-hover"
      >
        <FileDiff className="size-3.5 text-muted" />
        <span className="truncate font-medium">{baseName(file.path)}</span>
        <span className="text-success tabular-nums">+{added}</span>
        <span className="text-danger tabular-nums">−{removed}</span>
      </button>
      {open &&
        actions.map(({ label, run }, index) => (
          <Button key={label} size="sm" variant={index === 0 ? "ghost" : "soft"} onClick={run}>
            {label}
          </Button>
        ))}
      {file.verdict === "accepted" && <Badge tone="success">已接受</Badge>}
      {file.verdict === "undone" && <Badge>已撤销</Badge>}
    </div>
  );
}
