// The state of one paper's reader, which its document and its side panel share.

import { useState } from "react";
import type { LibraryPaper } from "@/native/library";
import type { ResearchProject } from "@/native/projects";
import type { PdfTarget } from "@/pdf";
import type { QuotedPassage } from "../agents/readerAgent";
import type { Chosen } from "./AnnotationList";
import { DEFAULT_COLOUR, useAnnotations, type AnnotationDraft } from "./annotations";
import { useTranslations } from "./useTranslations";

type Tab = "chat" | "annotations" | "details";

export interface ReaderProps {
  paper: LibraryPaper;
  project: ResearchProject;
  target: PdfTarget | null;
  active: boolean;
}

/** What the document and the side panel share. */
export function useReading(paper: LibraryPaper) {
  const annotations = useAnnotations(paper.id);
  const translations = useTranslations(annotations);
  const [panel, setPanel] = useState<{ tab: Tab; open: boolean }>({ tab: "chat", open: true });
  const [chosen, setChosen] = useState<Chosen | null>(null);
  const [quote, setQuote] = useState<QuotedPassage | null>(null);
  const [pageCount, setPageCount] = useState(0);

  function showAnnotation(next: Chosen) {
    setChosen(next);
    setPanel({ tab: "annotations", open: true });
  }

  function askAbout(passage: QuotedPassage) {
    setQuote(passage);
    setPanel({ tab: "chat", open: true });
  }

  async function addNote(draft: Omit<AnnotationDraft, "kind">) {
    const saved = await annotations.add({ ...draft, kind: "note", color: DEFAULT_COLOUR });
    if (saved) showAnnotation({ id: saved.id, write: true });
  }

  return {
    annotations,
    translations,
    panel,
    setPanel,
    chosen,
    setChosen,
    quote,
    setQuote,
    pageCount,
    setPageCount,
    showAnnotation,
    askAbout,
    addNote,
  };
}

export type PaneProps = ReaderProps & { reading: ReturnType<typeof useReading> };
