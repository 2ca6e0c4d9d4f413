// The reader's right side: the chat, the annotations and the record.

import { Ellipsis } from "lucide-react";
import { useEffect, useMemo } from "react";
import { Banner, Button, cx, IconButton, LoadingState, Menu, Tabs, Toolbar } from "@/ui";
import { indexPapers } from "../actions/fulltext";
import { paperMenu } from "../actions/menus";
import { Chat } from "../chat/Chat";
import { loadConversation, useConversation } from "../chat/conversations";
import { PaperDetails } from "../details/PaperDetails";
import { openReader } from "../view";
import { AnnotationList } from "./AnnotationList";
import type { Annotation } from "./annotations";
import type { PaneProps } from "./useReading";

const MAX_CONTEXT_NOTES = 12;

function notesAsContext(annotations: Annotation[]): string | undefined {
  const lines = annotations
    .filter(({ note }) => note.trim())
    .slice(0, MAX_CONTEXT_NOTES)
    .map(({ quote, note }) => `- ${quote && `“${quote.slice(0, 160)}”：`}${note.slice(0, 300)}`);
  return lines.length > 0 ? `用户在 PDF 上的批注（仅供参考）：\n${lines.join("\n")}` : undefined;
}

export function Panel({ paper, project, reading }: PaneProps) {
  const { annotations, translations, chosen, panel, setPanel } = reading;
  const tabs = [
    { value: "chat", label: "问答" },
    { value: "annotations", label: "批注", badge: annotations.list.length || undefined },
    { value: "details", label: "详情" },
  ] as const;

  function jumpTo({ id, pageNum, rects }: Annotation) {
    reading.setChosen({ id });
    openReader(paper.id, { page: pageNum, rects });
  }

  return (
    <>
      <Toolbar className="justify-between pl-1">
        <Tabs label="阅读器侧栏" options={tabs} value={panel.tab} onChange={(tab) => setPanel({ tab, open: true })} />
        <Menu align="end" items={() => paperMenu([paper], project, { inReader: true })}>
          <IconButton icon={Ellipsis} label="更多操作" />
        </Menu>
      </Toolbar>
      {/* The chat stays mounted, so that a question half typed survives a look at another tab. */}
      <div className={cx("min-h-0 flex-1 flex-col", panel.tab === "chat" ? "flex" : "hidden")}>
        <PaperChat paper={paper} reading={reading} />
      </div>
      {panel.tab === "annotations" && (
        <AnnotationList
          {...{ annotations, translations, chosen }}
          onJump={jumpTo}
          onAsk={({ pageNum, quote }) => reading.askAbout({ page: pageNum, text: quote })}
        />
      )}
      {panel.tab === "details" && <PaperDetails paper={paper} project={project} />}
    </>
  );
}

function PaperChat({ paper, reading }: Pick<PaneProps, "paper" | "reading">) {
  const { pageCount, annotations, quote, setQuote } = reading;
  const loaded = useConversation(paper.id) !== undefined;
  // The index knows the page count only once it has been built.
  const papers = useMemo(() => [{ ...paper, page_count: pageCount || paper.page_count }], [paper, pageCount]);
  useEffect(() => void loadConversation(paper.id), [paper.id]);

  if (!loaded) return <LoadingState />;
  const index = (
    <Button size="sm" onClick={() => indexPapers([paper])}>
      建立索引
    </Button>
  );
  return (
    <>
      {paper.pdf_path && !paper.is_indexed && (
        <Banner flush actions={index}>
          建立页级索引后，回答才能引用正文。
        </Banner>
      )}
      <Chat
        conversation={paper.id}
        papers={papers}
        quote={quote}
        onQuoteUsed={() => setQuote(null)}
        extraContext={notesAsContext(annotations.list)}
      />
    </>
  );
}
