// One turn: what the user asked, with the ways to go back to it, and all that the agent did in answer.

import { Paperclip, Pencil, Undo2 } from "lucide-react";
import { memo } from "react";
import type { AgentMessage } from "@/native/agentRecords";
import { CopyButton, cx, Disclosure, IconButton } from "@/ui";
import { splitAttachments } from "../attachments";
import { useCanSend, useConversation } from "../hooks";
import { imagesOf, isCompaction, spokenText, wasStopped, type Turn } from "../model/messages";
import { Reply } from "./Parts";

const ON_HOVER = "opacity-0 transition-opacity focus-within:opacity-100";

const isSameTurn = (a: Turn, b: Turn) =>
  a.request === b.request &&
  a.replies.length === b.replies.length &&
  a.replies.every((reply, index) => reply === b.replies[index]);

export const TurnView = memo(function TurnView({ request, replies }: Turn) {
  const shown = replies.map((reply) => <Reply key={reply.info.id} message={reply} />);
  const last = replies.at(-1);
  if (isCompaction(request)) {
    return (
      <Disclosure title="此前的对话已压缩为摘要" className="rounded-lg border border-dashed px-2 py-1">
        <div className="p-2">{shown}</div>
      </Disclosure>
    );
  }
  const answer = last?.info.time.completed && spokenText(last);
  return (
    <>
      <Request request={request} />
      <article aria-label="智能体的回复" className="group/reply flex flex-col gap-1.5 empty:hidden">
        {shown}
        {wasStopped(last?.info.error) && <p className="text-xs text-faint">已停止</p>}
        {answer && (
          <div className={cx(ON_HOVER, "-mb-3 group-hover/reply:opacity-100")}>
            <CopyButton text={answer} label="复制回复" />
          </div>
        )}
      </article>
    </>
  );
}, isSameTurn);

function Request({ request }: { request: AgentMessage }) {
  const conversation = useConversation();
  const canSend = useCanSend();
  const { words, paths } = splitAttachments(spokenText(request));
  if (!words && paths.length === 0) return null;
  const goBack = (edit: boolean) => ({ disabled: !canSend, onClick: () => conversation.continueBefore(request, edit) });
  return (
    <article aria-label="我的消息" className="group/request flex items-end justify-end gap-1">
      <div className={cx(ON_HOVER, "flex group-hover/request:opacity-100")}>
        <IconButton icon={Undo2} size="sm" label="撤回这条消息，从它之前继续" {...goBack(false)} />
        <IconButton icon={Pencil} size="sm" label="修改这条消息后继续" {...goBack(true)} />
      </div>
      <div className="flex min-w-0 flex-col gap-1.5 rounded-xl bg-pressed px-3 py-2">
        {imagesOf(request).map((url, index) => (
          <img key={index} src={url} alt="附图" className="max-h-32 self-start rounded-md" />
        ))}
        {words && <p className="text-base wrap-anywhere whitespace-pre-wrap">{words}</p>}
        {paths.map((path) => (
          <p key={path} className="flex items-center gap-1 text-xs text-muted">
            <Paperclip className="size-3" />
            <span className="truncate">{path}</span>
          </p>
        ))}
      </div>
    </article>
  );
}
