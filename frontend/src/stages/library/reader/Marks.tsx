// Annotations as they appear on the pages, and the buttons that make them from selected text.

import { Bookmark, Copy, Languages, MessageSquareQuote, StickyNote } from "lucide-react";
import { rectStyle } from "@/pdf";
import { Button, cx, IconButton, ToolbarDivider, Tooltip } from "@/ui";
import { MARKER_COLOURS, type Annotation } from "./annotations";

interface PageMarksProps {
  annotations: Annotation[];
  chosenId: string | undefined;
  onChoose: (annotation: Annotation) => void;
}

/** The marks take no clicks, so the text under them can still be selected; a tab in the margin stands for each. */
export function PageMarks({ annotations, chosenId, onChoose }: PageMarksProps) {
  return annotations.map((annotation) => {
    const { id, kind, rects, color, note, translated } = annotation;
    if (kind === "bookmark") {
      return <Bookmark key={id} className="absolute -top-1 right-4 size-6 fill-accent-solid stroke-none" />;
    }
    const Icon = translated ? Languages : StickyNote;
    return (
      <div key={id} data-annotation={kind}>
        {rects.map((rect, index) => (
          <div
            key={index}
            className={cx("absolute rounded-xs mix-blend-multiply", id === chosenId ? "opacity-80" : "opacity-50")}
            style={{ ...rectStyle(rect), background: color }}
          />
        ))}
        <Tooltip side="right" content={<span className="line-clamp-8">{translated || note || "查看批注"}</span>}>
          <button
            type="button"
            aria-label="查看批注"
            className={cx(
              "pointer-events-auto absolute grid h-5 place-items-center text-black/70",
              (rects[0]?.x ?? 0) < 0.5 ? "left-0 rounded-r" : "right-0 rounded-l",
              note || translated || kind === "note" ? "w-5" : "w-2",
            )}
            style={{ top: `${(rects[0]?.y ?? 0.02) * 100}%`, background: color }}
            onClick={() => onChoose(annotation)}
          >
            {(note || translated || kind === "note") && <Icon className="size-3" />}
          </button>
        </Tooltip>
      </div>
    );
  });
}

export interface SelectionActions {
  highlight: (colour: string) => void;
  note: () => void;
  translate: () => void;
  ask: () => void;
  copy: () => void;
}

export function SelectionButtons({ actions }: { actions: SelectionActions }) {
  return (
    <>
      {MARKER_COLOURS.map(({ colour, name }) => (
        <button
          key={colour}
          type="button"
          aria-label={`${name}高亮`}
          title={`${name}高亮`}
          className="grid size-6 place-items-center rounded-md hover:bg-hover"
          onClick={() => actions.highlight(colour)}
        >
          <span className="size-3.5 rounded-full ring-1 ring-black/10 ring-inset" style={{ background: colour }} />
        </button>
      ))}
      <ToolbarDivider />
      <Button size="sm" variant="ghost" icon={StickyNote} onClick={actions.note}>
        笔记
      </Button>
      <Button size="sm" variant="ghost" icon={Languages} onClick={actions.translate}>
        翻译
      </Button>
      <Button size="sm" variant="ghost" icon={MessageSquareQuote} onClick={actions.ask}>
        提问
      </Button>
      <IconButton size="sm" icon={Copy} label="复制" onClick={actions.copy} />
    </>
  );
}
