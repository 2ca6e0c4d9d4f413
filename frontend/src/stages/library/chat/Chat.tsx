// The conversation about one paper, in the reader, and about several, in a dialog.

import { BookOpenText, Eraser, MessagesSquare, X } from "lucide-react";
import { useEffect, useRef, useState, type ClipboardEvent } from "react";
import { ModelNotice } from "@/app/settings/ModelNotice";
import { useContextLimit, useModelsConfigured } from "@/app/state/models";
import { dataUrlOf } from "@/lib/dataUrl";
import type { LibraryPaper } from "@/native/library";
import {
  Button,
  Composer,
  confirm,
  CopyButton,
  EmptyState,
  Gauge,
  IconButton,
  Spinner,
  Tooltip,
  useStickToBottom,
} from "@/ui";
import { MAX_IMAGES, recentHistory, type QuotedPassage } from "../agents/readerAgent";
import { Answer } from "./Answer";
import { askAboutPapers, clearConversation, useConversation, type Message } from "./conversations";

const STARTERS = {
  one: ["概述这篇论文的问题、方法与主要结论", "实验是如何设计的，关键结果是什么？", "这项工作有哪些局限？"],
  many: ["这些论文的方法有何异同？", "它们各自使用了哪些数据与指标？", "它们的结论是否存在分歧？"],
};

interface ChatProps {
  conversation: string;
  papers: LibraryPaper[];
  /** A passage of the PDF that goes with the next question. */
  quote?: QuotedPassage | null;
  onQuoteUsed?: () => void;
  extraContext?: string;
}

function Quote({ quote }: { quote: QuotedPassage }) {
  return (
    <div className="min-w-0 flex-1 border-l-2 border-accent pl-2 text-xs text-muted">
      <span className="font-medium text-accent">第 {quote.page} 页</span>
      {quote.imageUrl ? (
        <img src={quote.imageUrl} alt="所选区域" className="mt-1 max-h-24 rounded border" />
      ) : (
        <p className="line-clamp-3">{quote.text}</p>
      )}
    </div>
  );
}

function Turn({ message, papers }: { message: Message; papers: LibraryPaper[] }) {
  if (message.role === "assistant") {
    return (
      <article aria-label="回答" className="group">
        <Answer message={message} papers={papers} />
        <CopyButton text={message.content} className="-ml-1 opacity-0 group-hover:opacity-100 focus:opacity-100" />
      </article>
    );
  }
  return (
    <article aria-label="提问" className="ml-6 space-y-1.5 self-end rounded-xl bg-hover px-3 py-2">
      {message.quote && <Quote quote={message.quote} />}
      {message.images?.map((image, index) => (
        <img key={index} src={image} alt="附图" className="max-h-24 rounded border" />
      ))}
      <p className="wrap-anywhere whitespace-pre-wrap">{message.content}</p>
    </article>
  );
}

/** Only the last few turns go back to the model, each cut short; a token is taken as two characters. */
function HistoryGauge({ messages }: { messages: Message[] }) {
  const limit = useContextLimit("pro");
  if (!limit || messages.length === 0) return null;
  const tokens = Math.round(recentHistory(messages).reduce((sum, { content }) => sum + content.length, 0) / 2);
  return <Gauge value={tokens / limit} label={`对话历史约占 ${tokens} / ${limit} tokens 上下文`} />;
}

function usePastedImages() {
  const [images, setImages] = useState<string[]>([]);
  async function onPaste(event: ClipboardEvent) {
    const files = [...event.clipboardData.files].filter((file) => file.type.startsWith("image/"));
    const pasted = await Promise.all(files.map(dataUrlOf));
    setImages((old) => [...old, ...pasted].slice(0, MAX_IMAGES));
  }
  const thumbnails = images.map((image, index) => (
    <div key={index} className="flex items-start">
      <img src={image} alt="附图" className="size-12 rounded border object-cover" />
      <IconButton icon={X} label="移除附图" size="sm" onClick={() => setImages(images.toSpliced(index, 1))} />
    </div>
  ));
  return { images, thumbnails, onPaste, clear: () => setImages([]) };
}

export function Chat({ conversation: key, papers, quote, onQuoteUsed, extraContext }: ChatProps) {
  const { messages = [], pending } = useConversation(key) ?? {};
  const usable = useModelsConfigured();
  const [draft, setDraft] = useState("");
  const [wholePaper, setWholePaper] = useState(false);
  const pasted = usePastedImages();
  const { scrollRef, scrollToBottom } = useStickToBottom();
  const box = useRef<HTMLTextAreaElement>(null);
  const canReadWhole = papers.length === 1 && Boolean(papers[0]?.pdf_path);

  useEffect(() => void (quote && box.current?.focus()), [quote]);

  function ask(question: string, whole: boolean) {
    const attached = { quote: quote ?? undefined, images: pasted.images, extraContext };
    void askAboutPapers(key, { papers, question, wholePaper: whole && canReadWhole, ...attached });
    setDraft("");
    pasted.clear();
    onQuoteUsed?.();
    scrollToBottom();
  }

  async function confirmAndClear() {
    if (await confirm({ title: "清空这段对话？", confirmLabel: "清空", danger: true })) clearConversation(key);
  }

  return (
    <div className="flex min-h-0 flex-1 flex-col">
      <div ref={scrollRef} role="log" aria-label="问答记录" className="min-h-0 flex-1 overflow-y-auto">
        <div className="flex min-h-full flex-col gap-3 p-3">
          {messages.length === 0 && (
            <Starters many={papers.length > 1} disabled={!usable} onAsk={(question) => ask(question, true)} />
          )}
          {messages.map((message, index) => (
            <Turn key={index} message={message} papers={papers} />
          ))}
          {pending?.answer.content ? (
            <div>
              <Answer message={pending.answer} papers={papers} />
            </div>
          ) : (
            pending && (
              <p role="status" className="flex items-center gap-2 text-xs text-muted">
                <Spinner className="size-3.5" />
                {pending.status}
              </p>
            )
          )}
        </div>
      </div>
      <div className="shrink-0 space-y-2 px-3 pb-3">
        <ModelNotice />
        <Composer
          ref={box}
          label="提问"
          placeholder={quote ? "就所选内容提问，直接发送则请求解释" : "提问，Enter 发送，Shift+Enter 换行"}
          value={draft}
          onChange={setDraft}
          onPaste={pasted.onPaste}
          canSubmit={usable && (draft.trim() !== "" || Boolean(quote))}
          onSubmit={() => ask(draft.trim() || "请解释所选内容。", wholePaper)}
          busy={Boolean(pending)}
          onStop={pending?.stop}
          header={
            <>
              {quote && (
                <div className="flex w-full items-start">
                  <Quote quote={quote} />
                  <IconButton icon={X} label="移除引用" size="sm" onClick={onQuoteUsed} />
                </div>
              )}
              {pasted.thumbnails}
            </>
          }
          tools={
            <>
              {canReadWhole && <WholePaperToggle on={wholePaper} onChange={setWholePaper} />}
              {messages.length > 0 && <IconButton icon={Eraser} label="清空对话" size="sm" onClick={confirmAndClear} />}
              <HistoryGauge messages={messages} />
            </>
          }
        />
      </div>
    </div>
  );
}

function WholePaperToggle({ on, onChange }: { on: boolean; onChange: (on: boolean) => void }) {
  return (
    <Tooltip side="top" content="逐页通读全文后再回答：更全面，也更慢。关闭时只检索页级索引。">
      <Button size="sm" variant="ghost" icon={BookOpenText} active={on} onClick={() => onChange(!on)}>
        通读全文
      </Button>
    </Tooltip>
  );
}

function Starters({ many, disabled, onAsk }: { many: boolean; disabled: boolean; onAsk: (question: string) => void }) {
  return (
    <EmptyState
      icon={MessagesSquare}
      title={many ? "就所选文献提问" : "就这篇论文提问"}
      description="回答只依据原文证据，点击页码标记即可回到出处。"
      className="px-0!"
    >
      <div className="flex flex-col gap-1.5">
        {STARTERS[many ? "many" : "one"].map((question) => (
          <Button key={question} disabled={disabled} className="text-xs!" onClick={() => onAsk(question)}>
            {question}
          </Button>
        ))}
      </div>
    </EmptyState>
  );
}
