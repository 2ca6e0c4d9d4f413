import { Bookmark, Highlighter, Languages, MessageSquareQuote, StickyNote, Trash2 } from "lucide-react";
import { useEffect, useRef } from "react";
import { confirm, cx, EmptyState, ErrorState, IconButton, LoadingState, Markdown, Spinner } from "@/ui";
import { useAutosave } from "../details/useAutosave";
import type { Annotation, Annotations } from "./annotations";
import type { Translations } from "./useTranslations";

const KINDS = {
  highlight: { Icon: Highlighter, name: "高亮" },
  note: { Icon: StickyNote, name: "笔记" },
  bookmark: { Icon: Bookmark, name: "书签" },
};

/** The annotation to show in the list; with `write`, the cursor goes into its note. */
export interface Chosen {
  id: string;
  write?: boolean;
}

interface AnnotationListProps {
  annotations: Annotations;
  translations: Translations;
  chosen: Chosen | null;
  onJump: (annotation: Annotation) => void;
  onAsk: (annotation: Annotation) => void;
}

export function AnnotationList(props: AnnotationListProps) {
  const { list, loading, error, retry } = props.annotations;
  if (loading) return <LoadingState />;
  if (error) return <ErrorState title="无法读取批注" message={error} onRetry={retry} />;
  if (list.length === 0) {
    const description = "选中正文即可高亮、写笔记或翻译；工具栏上可为当前页添加书签与笔记。";
    return <EmptyState icon={Highlighter} title="还没有批注" description={description} />;
  }
  return (
    <ul aria-label="批注列表" className="min-h-0 flex-1 space-y-2 overflow-y-auto p-3">
      {list.map((annotation) => (
        <Card key={annotation.id} annotation={annotation} {...props} />
      ))}
    </ul>
  );
}

function Card(props: AnnotationListProps & { annotation: Annotation }) {
  const { annotation, annotations, translations, chosen, onJump, onAsk } = props;
  const { id, kind, pageNum, quote, color, translated } = annotation;
  const { Icon, name } = KINDS[kind];
  const card = useRef<HTMLLIElement>(null);
  const note = useAutosave(annotation.note, (note) => annotations.update(annotation, { note }));
  const translating = translations.busyIds.includes(id);

  useEffect(() => {
    if (chosen?.id !== id) return;
    card.current?.scrollIntoView({ block: "nearest" });
    if (chosen.write) card.current?.querySelector("textarea")?.focus();
  }, [chosen, id]);

  async function confirmAndRemove() {
    if (await confirm({ title: `删除这条${name}？`, confirmLabel: "删除", danger: true })) await annotations.remove(id);
  }

  return (
    <li
      ref={card}
      className={cx("group rounded-lg border bg-surface shadow-card", chosen?.id === id && "border-accent/60")}
    >
      <div className="flex h-8 items-center pr-1 pl-2.5">
        <button
          type="button"
          className="flex h-full flex-1 items-center gap-1.5 text-xs text-muted hover:text-accent"
          onClick={() => onJump(annotation)}
        >
          <Icon aria-label={name} className="size-3.5" />第 {pageNum} 页
        </button>
        <div className="flex opacity-0 group-focus-within:opacity-100 group-hover:opacity-100">
          {quote && (
            <>
              <IconButton
                icon={Languages}
                label="翻译"
                size="sm"
                disabled={translating}
                onClick={() => translations.translate(annotation)}
              />
              <IconButton icon={MessageSquareQuote} label="就此提问" size="sm" onClick={() => onAsk(annotation)} />
            </>
          )}
          <IconButton icon={Trash2} label={`删除${name}`} size="sm" onClick={confirmAndRemove} />
        </div>
      </div>
      {quote && (
        <blockquote
          className="mx-2.5 mb-2 line-clamp-5 cursor-pointer border-l-3 pl-2 text-xs leading-5 wrap-anywhere"
          style={{ borderColor: color }}
          onClick={() => onJump(annotation)}
        >
          {quote}
        </blockquote>
      )}
      {translating && (
        <p role="status" className="mx-2.5 mb-2 flex items-center gap-1.5 text-xs text-muted">
          <Spinner className="size-3" />
          正在翻译…
        </p>
      )}
      {translated && !translating && (
        <Markdown text={translated} className="mx-2.5 mb-2 rounded-md bg-hover px-2 py-1.5 text-xs" />
      )}
      <div className="relative border-t border-line/60 text-xs leading-5 *:px-2.5 *:py-1.5 *:wrap-anywhere">
        {/* An invisible copy of the note gives the field its height. */}
        <p aria-hidden className="invisible whitespace-pre-wrap">
          {note.value + "\n"}
        </p>
        <textarea
          aria-label="批注笔记"
          placeholder="添加笔记…"
          spellCheck={false}
          className="absolute inset-0 size-full resize-none overflow-hidden rounded-b-lg outline-none focus:bg-canvas"
          {...note}
        />
      </div>
    </li>
  );
}
