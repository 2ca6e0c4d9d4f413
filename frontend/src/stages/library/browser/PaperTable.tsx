import { ArrowDown, ArrowUp } from "lucide-react";
import { useEffect, useMemo, useRef, type DragEvent, type KeyboardEvent, type MouseEvent } from "react";
import { clamp } from "@/lib/values";
import type { LibraryPaper } from "@/native/library";
import type { ResearchProject } from "@/native/projects";
import { ContextMenu, cx, VirtualList, type VirtualListHandle } from "@/ui";
import { ADD_MENU, paperMenu } from "../actions/menus";
import { confirmAndDeletePapers, idsOf } from "../actions/papers";
import type { Sort } from "../model/papers";
import { NO_SELECTION, selectIds, selectRow, type Modifiers } from "../model/selection";
import { openReader, setView, useView } from "../view";
import { startPaperDrag } from "./drag";
import { COLUMNS, PaperRow, rowElementId, TITLE_CELL } from "./PaperRow";

const ROW_HEIGHTS = { compact: 30, comfortable: 54 };
const CURSOR_STEPS: Record<string, number> = {
  ArrowUp: -1,
  ArrowDown: 1,
  PageUp: -15,
  PageDown: 15,
  Home: -Infinity,
  End: Infinity,
};

interface PaperTableProps {
  papers: LibraryPaper[];
  selected: LibraryPaper[];
  project: ResearchProject;
}

function rowIndexOf(event: MouseEvent): number | null {
  const row = (event.target as Element).closest<HTMLElement>("[data-index]");
  return row ? Number(row.dataset.index) : null;
}

/** A narrow table cuts titles, authors and venues short; the one under the mouse then names its whole text. */
function nameCutText(event: MouseEvent) {
  const cell = (event.target as Element).closest<HTMLElement>(".truncate");
  if (cell) cell.title = cell.scrollWidth > cell.clientWidth ? (cell.textContent ?? "") : "";
}

export function PaperTable({ papers, selected, project }: PaperTableProps) {
  const { selection, density, scope, filter, query, sort, reading } = useView();
  const list = useRef<VirtualListHandle>(null);
  const projectIds = useMemo(() => new Set(project.assignedPaperIds), [project.assignedPaperIds]);
  const cursor = useMemo(
    () => (selection.cursor === null ? -1 : papers.findIndex(({ id }) => id === selection.cursor)),
    [papers, selection.cursor],
  );

  useEffect(() => list.current?.scrollToIndex(0), [scope, filter, query, sort]);
  // The keyboard comes back to the table when the reader closes.
  const isReading = reading !== null;
  useEffect(() => (isReading ? () => void setTimeout(() => list.current?.focus()) : undefined), [isReading]);

  const select = (index: number, modifiers: Modifiers = {}) =>
    setView({ selection: selectRow(selection, papers, index, modifiers) });

  function onClick(event: MouseEvent) {
    const index = rowIndexOf(event);
    list.current?.focus();
    if (index === null) setView({ selection: NO_SELECTION });
    else if (event.detail === 2) openReader(papers[index]!.id);
    else select(index, { range: event.shiftKey, toggle: event.ctrlKey || event.metaKey });
  }

  /** A menu or a drag applies to the selection when it starts inside it, and else to the one row. */
  function aimAt(event: MouseEvent): string[] {
    const index = rowIndexOf(event);
    const ids = index === null ? [] : [papers[index]!.id];
    if (ids[0] && selection.ids.has(ids[0])) return idsOf(selected);
    setView({ selection: selectIds(ids) });
    return ids;
  }

  function onKeyDown(event: KeyboardEvent) {
    const step = CURSOR_STEPS[event.key];
    if (step) {
      const index = clamp(cursor + step, 0, papers.length - 1);
      select(index, { range: event.shiftKey });
      list.current?.scrollToIndex(index);
    } else if (event.key === "a" && (event.ctrlKey || event.metaKey)) setView({ selection: selectIds(idsOf(papers)) });
    else if (event.key === "Enter" && cursor >= 0) openReader(papers[cursor]!.id);
    else if (event.key === "Delete" && selected.length > 0) void confirmAndDeletePapers(selected);
    else if (event.key === "Escape") setView({ selection: NO_SELECTION });
    else return;
    event.preventDefault();
  }

  return (
    <>
      <ContextMenu items={() => (selected.length > 0 ? paperMenu(selected, project) : ADD_MENU)}>
        <div role="presentation" className="flex min-h-0 flex-1 flex-col">
          <Headings sort={sort} />
          <VirtualList
            ref={list}
            role="grid"
            aria-label="文献列表"
            aria-multiselectable
            aria-rowcount={papers.length}
            aria-activedescendant={cursor >= 0 ? rowElementId(cursor) : undefined}
            tabIndex={0}
            className="group/rows overflow-y-scroll outline-none"
            items={papers}
            itemKey={(paper) => paper.id}
            rowHeight={ROW_HEIGHTS[density]}
            onClick={onClick}
            onMouseOver={nameCutText}
            onContextMenu={aimAt}
            onDragStart={(event: DragEvent) => startPaperDrag(event, aimAt(event))}
            onKeyDown={onKeyDown}
          >
            {(paper, index) => (
              <PaperRow
                {...{ paper, index }}
                selected={selection.ids.has(paper.id)}
                isCursor={index === Math.max(0, cursor)}
                inProject={scope.kind !== "project" && projectIds.has(paper.id)}
                roomy={density === "comfortable"}
              />
            )}
          </VirtualList>
        </div>
      </ContextMenu>
      <footer className="flex h-6 shrink-0 items-center border-t px-3 text-2xs text-faint tabular-nums">
        共 {papers.length} 篇{selected.length > 0 && `，已选 ${selected.length} 篇`}
      </footer>
    </>
  );
}

function Headings({ sort }: { sort: Sort }) {
  const Arrow = sort.descending ? ArrowDown : ArrowUp;
  const heading = (key: Sort["key"], label: string, className: string, numeric = false) => (
    <button
      key={key}
      type="button"
      aria-label={`按${label}排序`}
      aria-pressed={sort.key === key}
      className={cx("hover:text-ink aria-pressed:text-ink", className)}
      onClick={() => setView({ sort: { key, descending: sort.key === key ? !sort.descending : numeric } })}
    >
      {label}
      {sort.key === key && <Arrow className="size-3" />}
    </button>
  );
  return (
    // The padding stands over the list's scroll bar.
    <div className="flex h-7 shrink-0 border-b pr-2.5 text-xs whitespace-nowrap text-faint">
      {heading("title", "标题", cx(TITLE_CELL, "gap-1! pl-8.5!"))}
      {COLUMNS.map(({ key, label, className, numeric }) =>
        heading(key, label, cx("flex shrink-0 items-center gap-1 px-2", className), numeric),
      )}
    </div>
  );
}
