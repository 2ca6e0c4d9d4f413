import { Popover } from "radix-ui";
import { useEffect, useState } from "react";
import { rectStyle } from "../geometry";
import { passageIn } from "./textLayer";
import type { PdfPassage, PdfViewerProps } from "./types";

function selectedPassages(scroller: HTMLElement): PdfPassage[] {
  const selection = getSelection();
  if (!selection || selection.isCollapsed) return [];
  const range = selection.getRangeAt(0);
  return [...scroller.querySelectorAll<HTMLElement>("[data-page]")]
    .filter((page) => range.intersectsNode(page))
    .map((page) => passageIn(page, range))
    .filter((passage) => passage.text !== "");
}

/** Moves the floor (see the style sheet) beside the run in which the selection now ends. */
function placeFloor(floor: HTMLElement) {
  const selection = getSelection();
  const run = selection?.focusNode?.parentElement;
  if (!selection || !run?.matches(".pdf-text span")) return;
  const backwards = !selection.isCollapsed && selection.getRangeAt(0).endContainer !== selection.focusNode;
  if ((backwards ? run.previousSibling : run.nextSibling) !== floor) run[backwards ? "before" : "after"](floor);
}

/** The text that is selected on the pages, from the moment the pointer lets go. */
export function useSelectedPassages(scroller: HTMLElement | null): PdfPassage[] {
  const [passages, setPassages] = useState<PdfPassage[]>([]);
  useEffect(() => {
    if (!scroller) return;
    const listening = new AbortController();
    const options = { signal: listening.signal };
    const floor = Object.assign(document.createElement("div"), { className: "pdf-selection-floor" });
    let dragging = false;
    const update = () => {
      if (dragging) placeFloor(floor);
      else floor.remove();
      const selected = dragging ? [] : selectedPassages(scroller);
      setPassages((old) => (old.length + selected.length === 0 ? old : selected));
    };
    const release = () => {
      if (!dragging) return;
      dragging = false;
      update();
    };
    scroller.addEventListener("pointerdown", (event) => (dragging = event.button === 0), options);
    document.addEventListener("pointerup", release, options);
    document.addEventListener("pointercancel", release, options);
    document.addEventListener("selectionchange", update, options);
    return () => listening.abort();
  }, [scroller]);
  return passages;
}

interface SelectionMenuProps {
  passages: [PdfPassage, ...PdfPassage[]];
  scroller: HTMLElement | null;
  render: NonNullable<PdfViewerProps["selectionMenu"]>;
}

/** Stands in the overlay of the page on which the selection ends, and hangs from its last line. */
export function SelectionMenu({ passages, scroller, render }: SelectionMenuProps) {
  const dismiss = () => getSelection()?.removeAllRanges();
  return (
    <Popover.Root open>
      <Popover.Anchor className="absolute" style={rectStyle(passages.at(-1)!.rects.at(-1)!)} />
      <Popover.Portal>
        <Popover.Content
          role="toolbar"
          aria-label="选中文字"
          sideOffset={6}
          collisionBoundary={scroller}
          collisionPadding={8}
          hideWhenDetached
          onOpenAutoFocus={(event) => event.preventDefault()}
          onEscapeKeyDown={dismiss}
          // Pressing a button must not clear the selection that it acts on.
          onMouseDown={(event) => event.preventDefault()}
          className="floating flex items-center gap-0.5 p-1"
        >
          {render(passages, dismiss)}
        </Popover.Content>
      </Popover.Portal>
    </Popover.Root>
  );
}
