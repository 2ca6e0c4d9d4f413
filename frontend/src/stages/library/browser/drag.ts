// Dragging papers from the table onto a collection or the project.

import { useState, type DragEvent } from "react";

const PAPERS = "application/x-orvanta-papers";

export function startPaperDrag({ dataTransfer }: DragEvent, paperIds: string[]) {
  dataTransfer.setData(PAPERS, JSON.stringify(paperIds));
  dataTransfer.effectAllowed = "copy";
}

/** The properties that make an element take dropped papers. */
export function usePaperDrop(onPapers: (paperIds: string[]) => void) {
  const [over, setOver] = useState(false);
  function accept(event: DragEvent) {
    if (!event.dataTransfer.types.includes(PAPERS)) return;
    event.preventDefault();
    setOver(true);
  }
  return {
    className: over ? "ring-1 ring-accent ring-inset" : undefined,
    onDragEnter: accept,
    onDragOver: accept,
    onDragLeave: () => setOver(false),
    onDrop(event: DragEvent) {
      event.preventDefault();
      setOver(false);
      onPapers(JSON.parse(event.dataTransfer.getData(PAPERS)) as string[]);
    },
  };
}
