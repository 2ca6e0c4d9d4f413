// The reader's left side: the PDF with its tools, or the ways to get one.

import {
  ArrowLeft,
  Bookmark,
  FileQuestion,
  Languages,
  PanelRight,
  Square,
  SquareDashedMousePointer,
  StickyNote,
} from "lucide-react";
import { useState } from "react";
import type { LibraryPaper } from "@/native/library";
import { PdfViewer, type PdfPassage } from "@/pdf";
import { Banner, Button, copyText, EmptyState, IconButton, Toolbar } from "@/ui";
import { GetPdfButtons } from "../details/PaperDetails";
import { setView } from "../view";
import { DEFAULT_COLOUR } from "./annotations";
import { PageMarks, SelectionButtons, type SelectionActions } from "./Marks";
import { usePdfTranslation, type PdfTranslation } from "./usePdfTranslation";
import type { PaneProps } from "./useReading";

function Heading({ paper }: { paper: LibraryPaper }) {
  return (
    <>
      <IconButton icon={ArrowLeft} label="返回文献库" onClick={() => setView({ reading: null })} />
      <h2 title={paper.title} className="w-0 flex-1 truncate pr-2 font-medium">
        {paper.title}
      </h2>
    </>
  );
}

export function NoDocument({ paper }: { paper: LibraryPaper }) {
  return (
    <>
      <Toolbar className="bg-surface">
        <Heading paper={paper} />
      </Toolbar>
      <EmptyState
        icon={FileQuestion}
        title="这篇文献还没有 PDF"
        description="补上原文后即可批注与逐页精读；在此之前，问答只能依据摘要与题录。"
      >
        <GetPdfButtons paper={paper} />
      </EmptyState>
    </>
  );
}

function selectionActions(passages: [PdfPassage, ...PdfPassage[]], reading: PaneProps["reading"], dismiss: () => void) {
  const [first] = passages;
  const text = passages.map((passage) => passage.text).join(" ");
  const draftOf = ({ page, text, rects }: PdfPassage) => ({ pageNum: page, quote: text, rects });
  const highlight = (passage: PdfPassage, color: string) =>
    reading.annotations.add({ ...draftOf(passage), kind: "highlight", color });
  const thenDismiss =
    <Args extends unknown[]>(act: (...args: Args) => unknown) =>
    (...args: Args) => {
      act(...args);
      dismiss();
    };

  async function translate() {
    const saved = await highlight({ ...first, text }, DEFAULT_COLOUR);
    if (!saved) return;
    reading.showAnnotation({ id: saved.id });
    await reading.translations.translate(saved);
  }

  return {
    highlight: thenDismiss((colour: string) => passages.forEach((passage) => highlight(passage, colour))),
    note: thenDismiss(() => reading.addNote(draftOf({ ...first, text }))),
    translate: thenDismiss(translate),
    ask: thenDismiss(() => reading.askAbout({ page: first.page, text })),
    copy: thenDismiss(() => copyText(text, "已复制")),
  } satisfies SelectionActions;
}

function TranslationButtons({ translation, showing, onShow }: TranslationControls) {
  const { translatedPath, running, start, stop } = translation;
  return (
    <>
      {translatedPath && (
        <IconButton
          icon={Languages}
          label={showing ? "查看原文" : "查看中文译稿"}
          active={showing}
          onClick={() => onShow(!showing)}
        />
      )}
      {running ? (
        <IconButton icon={Square} label="停止翻译" onClick={stop} />
      ) : (
        !translatedPath && (
          <IconButton
            icon={Languages}
            label="翻译全文（保留版式）"
            onClick={() => void start().then((path) => path && onShow(true))}
          />
        )
      )}
    </>
  );
}

interface TranslationControls {
  translation: PdfTranslation;
  showing: boolean;
  onShow: (showing: boolean) => void;
}

function TranslationProgress({ translation }: { translation: PdfTranslation }) {
  if (!translation.running) return null;
  return (
    <Banner
      flush
      actions={
        <Button size="sm" variant="ghost" onClick={translation.stop}>
          停止
        </Button>
      }
    >
      <span aria-live="polite">{translation.progress}</span>
    </Banner>
  );
}

export function Document({ path, paper, target, active, reading }: PaneProps & { path: string }) {
  const { annotations, panel, setPanel } = reading;
  const translation = usePdfTranslation(paper.id, path);
  const [showTranslation, setShowTranslation] = useState(false);
  const shown = showTranslation && translation.translatedPath ? translation.translatedPath : path;
  const original = shown === path;
  const [page, setPage] = useState(1);
  const [selectingRegion, setSelectingRegion] = useState(false);
  const bookmark = annotations.list.find(({ kind, pageNum }) => kind === "bookmark" && pageNum === page);

  function toggleBookmark() {
    if (!bookmark) return annotations.add({ kind: "bookmark", pageNum: page });
    // One that carries a note is deleted from the list, which asks first.
    return bookmark.note ? reading.showAnnotation({ id: bookmark.id }) : annotations.remove(bookmark.id);
  }

  const tools = (
    <>
      <IconButton
        icon={SquareDashedMousePointer}
        label="框选区域提问"
        active={selectingRegion}
        onClick={() => setSelectingRegion(!selectingRegion)}
      />
      <IconButton icon={StickyNote} label="为本页添加笔记" onClick={() => reading.addNote({ pageNum: page })} />
      <IconButton icon={Bookmark} label="本页书签" active={Boolean(bookmark)} onClick={toggleBookmark} />
      <TranslationButtons translation={translation} showing={!original} onShow={setShowTranslation} />
      <IconButton
        icon={PanelRight}
        label={panel.open ? "隐藏侧栏" : "显示侧栏"}
        onClick={() => setPanel({ ...panel, open: !panel.open })}
      />
    </>
  );
  return (
    <div
      className="flex min-h-0 flex-1 flex-col"
      onKeyDown={(event) => event.key === "Escape" && setSelectingRegion(false)}
    >
      <TranslationProgress translation={translation} />
      <PdfViewer
        key={shown}
        source={shown}
        target={target}
        autoFocus
        onLoad={reading.setPageCount}
        onPageChange={setPage}
        toolbarStart={<Heading paper={paper} />}
        toolbarEnd={tools}
        selectingRegion={selectingRegion}
        onRegion={({ page, text, imageUrl }) => {
          setSelectingRegion(false);
          reading.askAbout({ page, text, imageUrl });
        }}
        selectionMenu={
          active && original
            ? (passages, dismiss) => <SelectionButtons actions={selectionActions(passages, reading, dismiss)} />
            : undefined
        }
        overlay={(number) =>
          original && (
            <PageMarks
              annotations={annotations.list.filter(({ pageNum }) => pageNum === number)}
              chosenId={reading.chosen?.id}
              onChoose={({ id }) => reading.showAnnotation({ id })}
            />
          )
        }
      />
    </div>
  );
}
