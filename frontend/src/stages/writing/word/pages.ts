// A4 pages. The text flows in one column as wide as the page's type area; the blocks are measured and any that would
// cross the bottom of a page's type area, or follow an explicit page break, is pushed to the top of the next page by
// a spacer. Table rows are pushed alike, so a long table splits between rows as in Word.
//
// A change re-measures from its first block only, and stops as soon as a block after it lands where it stood before:
// from there on the blocks are the same and so is everything the layout did with them. Only a change of width, a font
// or a picture coming in measures the whole document again.

import { Extension } from "@tiptap/core";
import type { Node as PmNode } from "@tiptap/pm/model";
import { Plugin, PluginKey, type EditorState } from "@tiptap/pm/state";
import type { Mapping } from "@tiptap/pm/transform";
import { Decoration, DecorationSet, type EditorView } from "@tiptap/pm/view";

/** A4 at 96 pixels to the inch, with margins of 25.4 mm as Word sets them. */
export const PAGE = { width: 794, height: 1123, margin: 96, gap: 24 };
export const TYPE_AREA = PAGE.height - 2 * PAGE.margin;
/** From the top of one page's type area to the next. */
export const STRIDE = PAGE.height + PAGE.gap;

export interface Push {
  pos: number;
  height: number;
  row: boolean;
}

interface Layout {
  pushes: Push[];
  pages: number;
}

/** A block, or one row of a table, as it would lie with no pushes at all. */
export interface Entry {
  pos: number;
  /** The top-level block it belongs to. */
  block: number;
  top: number;
  height: number;
  row: boolean;
  /** It follows an explicit page break. */
  forced: boolean;
}

/** Where each top-level block landed, its push included, and where its last entry ends. */
export interface Placed {
  tops: number[];
  bottoms: number[];
}

const key = new PluginKey<{ layout: Layout; decorations: DecorationSet }>("wordPages");

/** A spacer's height, kept where its element is drawn from, so that a spacer that only grows or shrinks is resized in place. */
interface Gap {
  height: number;
  element: HTMLElement | null;
}

let gaps = 0;

function spacer(gap: Gap) {
  const element = document.createElement("div");
  element.className = "word-page-gap";
  element.style.height = `${gap.height}px`;
  element.contentEditable = "false";
  gap.element = element;
  return element;
}

const isGap = (spec: { gap?: Gap }) => spec.gap !== undefined;

/** The spacers and split-row paddings of `pushes`. */
function decorationsOf(doc: PmNode, pushes: Push[]): Decoration[] {
  return pushes.flatMap(({ pos, height, row }) => {
    if (!row) {
      const gap: Gap = { height, element: null };
      // Its own key: the editor compares widgets by key, and a resized spacer no longer has the height it began with.
      return [Decoration.widget(pos, () => spacer(gap), { side: -1, key: `gap-${(gaps += 1)}`, gap })];
    }
    const node = doc.nodeAt(pos);
    const cells: Decoration[] = [];
    node?.forEach((cell, offset) => {
      const at = pos + 1 + offset;
      const attrs = { style: `padding-top: ${height}px`, class: "word-split" };
      cells.push(Decoration.node(at, at + cell.nodeSize, attrs, { split: true }));
    });
    return cells;
  });
}

/** A spacer is the same one at the same place whatever its height, since `resizeGaps` changes that in place. */
const pushId = ({ pos, row, height }: Push) => (row ? `${pos}:row:${height.toFixed(2)}` : `${pos}:gap`);

/**
 * Gives the spacers that stay where they are the heights of `after`, on their elements directly: the editor leaves
 * a widget's element alone, and redrawing the document's view for a changed spacer costs several milliseconds.
 */
function resizeGaps(decorations: DecorationSet, before: Push[], after: Push[]) {
  const heights = new Map(before.filter(({ row }) => !row).map(({ pos, height }) => [pos, height]));
  for (const { pos, height, row } of after) {
    const was = heights.get(pos);
    if (row || was === undefined || Math.abs(was - height) < 0.005) continue;
    for (const { spec } of decorations.find(pos, pos, isGap)) {
      const gap = spec.gap as Gap;
      gap.height = height;
      if (gap.element) gap.element.style.height = `${height}px`;
    }
  }
}

/** The decorations after a measure: only the pushes that changed are taken out and put in. */
function redecorate(doc: PmNode, decorations: DecorationSet, before: Push[], after: Push[]): DecorationSet {
  const now = new Set(after.map(pushId));
  const then = new Set(before.map(pushId));
  const stale = before
    .filter((push) => !now.has(pushId(push)))
    .flatMap(({ pos, row }) => {
      if (!row) return decorations.find(pos, pos, isGap);
      const size = doc.nodeAt(pos)?.nodeSize ?? 2;
      return decorations.find(pos + 1, pos + size - 1, (spec) => spec.split === true);
    });
  const fresh = decorationsOf(
    doc,
    after.filter((push) => !then.has(pushId(push))),
  );
  return decorations.remove(stale).add(doc, fresh);
}

/** Where a block or row that starts at `top` and is `height` tall goes: the extra space to put before it. */
function pushFor(top: number, height: number, forced: boolean) {
  const page = Math.floor(top / STRIDE);
  const pageTop = page * STRIDE;
  const atPageTop = top - pageTop < 1;
  if (forced && !atPageTop) return pageTop + STRIDE - top;
  if (top - pageTop > TYPE_AREA) return pageTop + STRIDE - top;
  if (!atPageTop && top + height - pageTop > TYPE_AREA && height <= TYPE_AREA) return pageTop + STRIDE - top;
  return 0;
}

export interface Placement {
  pushes: Push[];
  placed: Placed;
  /** The first block that was not placed, because it and all after it stand where they stood. */
  settledAt: number | null;
}

/**
 * Places `entries`, which start at block `from` with `shift` pixels of pushes above them. When `previous` is given,
 * placing stops after the first block from `settleFrom` on that lands where `previous` had it.
 */
export function place(
  entries: Iterable<Entry>,
  from: number,
  shift: number,
  previous?: { placed: Placed; settleFrom: number; offset: number },
): Placement {
  const pushes: Push[] = [];
  const tops: number[] = [];
  const bottoms: number[] = [];
  for (const entry of entries) {
    const top = entry.top + shift;
    const height = pushFor(top, entry.height, entry.forced);
    if (height > 0) {
      pushes.push({ pos: entry.pos, height, row: entry.row });
      shift += height;
    }
    const index = entry.block - from;
    tops[index] ??= top + height;
    bottoms[index] = top + height + entry.height;
    if (previous && !entry.row && entry.block >= previous.settleFrom) {
      const before = previous.placed.tops[entry.block - previous.offset];
      if (before !== undefined && Math.abs(before - (top + height)) < 0.5) {
        return { pushes, placed: { tops, bottoms }, settledAt: entry.block + 1 };
      }
    }
  }
  return { pushes, placed: { tops, bottoms }, settledAt: null };
}

/** The element of each top-level block, in order; null when the view's children cannot be matched up. */
function blockElements(view: EditorView): HTMLElement[] | null {
  const elements: HTMLElement[] = [];
  for (const child of view.dom.children) {
    if (!(child instanceof HTMLElement) || child.classList.contains("word-page-gap")) continue;
    if (child.classList.contains("ProseMirror-gapcursor") || child.classList.contains("ProseMirror-widget")) continue;
    elements.push(child);
  }
  return elements.length === view.state.doc.childCount ? elements : null;
}

/** What the last measure found, to measure the next change against. */
interface Measured {
  doc: PmNode;
  placed: Placed;
}

/** The blocks a change touched: from `from` to before `to` in the new document; `offset` is how many it added. */
interface Change {
  from: number;
  to: number;
  offset: number;
}

/** The index of the top-level block that holds `pos`, or the number of blocks when it is past the last. */
function blockAt(doc: PmNode, pos: number) {
  let index = 0;
  let offset = 0;
  for (; index < doc.childCount; index += 1) {
    offset += doc.child(index).nodeSize;
    if (offset > pos) break;
  }
  return index;
}

export function changeBetween(before: PmNode, after: PmNode): Change | null {
  const start = before.content.findDiffStart(after.content);
  if (start === null) return null;
  let { a: endA, b: endB } = before.content.findDiffEnd(after.content) ?? { a: start, b: start };
  const overlap = start - Math.min(endA, endB);
  if (overlap > 0) {
    endA += overlap;
    endB += overlap;
  }
  const to = blockAt(after, Math.max(start, endB - 1)) + 1;
  const toBefore = blockAt(before, Math.max(start, endA - 1)) + 1;
  return { from: blockAt(after, start), to, offset: to - toBefore };
}

/** Measures the view from block `from` on and places what it finds. */
function measure(view: EditorView, current: Layout, last: Measured | null, change: Change | null) {
  const elements = blockElements(view);
  const doc = view.state.doc;
  const incremental = elements !== null && last !== null && change !== null;
  const from = incremental ? Math.min(change.from, doc.childCount) : 0;
  const frame = view.dom.getBoundingClientRect();
  // A narrow window draws the page scaled down; the layout is worked out at full size.
  const scale = view.dom.offsetHeight ? frame.height / view.dom.offsetHeight : 1;
  let start = 0;
  for (let index = 0; index < from; index += 1) start += doc.child(index).nodeSize;
  const kept = current.pushes.filter((push) => push.pos < start);
  const shift = kept.reduce((sum, push) => sum + push.height, 0);
  const applied = new Map(current.pushes.map((push) => [push.pos, push.height]));
  const entries = readEntries(view, elements, from, start, { origin: frame.top, scale, applied, shift });
  const previous = incremental ? { placed: last.placed, settleFrom: change.to, offset: change.offset } : undefined;
  const placement = place(entries, from, shift, previous);
  return join(doc, current, last, { from, start, kept, placement, change });
}

interface Reading {
  origin: number;
  scale: number;
  applied: Map<number, number>;
  /** The pushes above the first block read, which its drawn top includes. */
  shift: number;
}

/** The entries from block `from` (at `start`), read off the drawn blocks with the pushes in place taken out. */
function* readEntries(
  view: EditorView,
  elements: HTMLElement[] | null,
  from: number,
  start: number,
  reading: Reading,
): Generator<Entry> {
  const { doc } = view.state;
  const { origin, scale, applied } = reading;
  let appliedSoFar = reading.shift;
  let forced = from > 0 && doc.child(from - 1).type.name === "pageBreak";
  let offset = start;
  for (let index = from; index < doc.childCount; index += 1) {
    const block = doc.child(index);
    const element = elements ? elements[index] : view.nodeDOM(offset);
    if (block.attrs.pageBreakBefore === true) forced = true;
    const read = (pos: number, drawn: HTMLElement, row: boolean): Entry => {
      const own = applied.get(pos) ?? 0;
      const box = drawn.getBoundingClientRect();
      const top = (box.top - origin) / scale - appliedSoFar - (row ? 0 : own);
      appliedSoFar += own;
      return { pos, block: index, top, height: box.height / scale - (row ? own : 0), row, forced };
    };
    if (element instanceof HTMLElement && block.type.name === "table" && element.offsetHeight > 0) {
      const rows = element.querySelectorAll(":scope > table > tbody > tr, :scope > tbody > tr");
      const entries: Entry[] = [];
      block.forEach((_row, rowOffset, rowIndex) => {
        const tr = rows[rowIndex];
        if (tr instanceof HTMLElement) entries.push(read(offset + 1 + rowOffset, tr, true));
        forced = false;
      });
      yield* entries;
    } else if (element instanceof HTMLElement) yield read(offset, element, false);
    forced = block.type.name === "pageBreak";
    offset += block.nodeSize;
  }
}

/** The whole layout again: the pushes above the change, those it placed, and those below where it settled. */
function join(
  doc: PmNode,
  current: Layout,
  last: Measured | null,
  step: { from: number; start: number; kept: Push[]; placement: Placement; change: Change | null },
): { layout: Layout; measured: Measured } {
  const { from, kept, placement, change } = step;
  const { settledAt } = placement;
  const tops = [...(last?.placed.tops.slice(0, from) ?? []), ...placement.placed.tops];
  const bottoms = [...(last?.placed.bottoms.slice(0, from) ?? []), ...placement.placed.bottoms];
  let pushes = [...kept, ...placement.pushes];
  if (settledAt !== null && last && change) {
    let settledPos = 0;
    for (let index = 0; index < settledAt; index += 1) settledPos += doc.child(index).nodeSize;
    pushes = [...pushes, ...current.pushes.filter((push) => push.pos >= settledPos)];
    tops.push(...last.placed.tops.slice(settledAt - change.offset));
    bottoms.push(...last.placed.bottoms.slice(settledAt - change.offset));
  }
  tops.length = bottoms.length = doc.childCount;
  const bottom = bottoms.reduce((lowest, value) => Math.max(lowest, value ?? 0), 0);
  const layout = { pushes, pages: Math.max(1, Math.ceil((bottom + 1) / STRIDE)) };
  return { layout, measured: { doc, placed: { tops, bottoms } } };
}

const sameLayout = (a: Layout, b: Layout) =>
  a.pages === b.pages &&
  a.pushes.length === b.pushes.length &&
  a.pushes.every((push, index) => {
    const other = b.pushes[index]!;
    return push.pos === other.pos && push.row === other.row && Math.abs(push.height - other.height) < 1;
  });

/** A push moved as its decoration moves: a spacer stays before what comes in at its place, a row with its row. */
function mapPush(push: Push, mapping: Mapping): Push[] {
  const { pos, deleted } = mapping.mapResult(push.pos, push.row ? 1 : -1);
  return deleted ? [] : [{ ...push, pos }];
}

/** Where the table rows start that the layout moved to a new page. */
export const splitRows = (state: EditorState) =>
  (key.getState(state)?.layout.pushes ?? []).filter(({ row }) => row).map(({ pos }) => pos);

/** The nearest box around `element` that scrolls. */
function scrollerOf(element: HTMLElement): HTMLElement | null {
  for (let box = element.parentElement; box; box = box.parentElement) {
    if (box.scrollHeight > box.clientHeight && /auto|scroll/.test(getComputedStyle(box).overflowY)) return box;
  }
  return null;
}

/** The first of the top-level blocks that reaches below `top` on screen, found by halving since they lie in order. */
function firstBlockBelow(view: EditorView, top: number): Element | null {
  const blocks = view.dom.children;
  let low = 0;
  let high = blocks.length - 1;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (blocks[middle]!.getBoundingClientRect().bottom > top) high = middle;
    else low = middle + 1;
  }
  return blocks[low] ?? null;
}

/**
 * Runs `change` with what stands at the top of the scrolled view kept in place. Where the browser does not anchor
 * scrolling itself, the editor would, by asking for the element at a point every few pixels down the view; on a long
 * document each such probe costs about a millisecond, so the spacers' changes stalled typing by tens of them.
 */
function holdingScroll(view: EditorView, change: () => void) {
  const style = view.dom.style as unknown as { overflowAnchor?: string };
  const scroller = scrollerOf(view.dom);
  if (style.overflowAnchor != null || !scroller) return change();
  const reference = firstBlockBelow(view, scroller.getBoundingClientRect().top);
  const before = reference?.getBoundingClientRect().top ?? 0;
  // The editor leaves the scrolling alone while this is set.
  style.overflowAnchor = "auto";
  try {
    change();
  } finally {
    delete style.overflowAnchor;
  }
  if (!reference?.isConnected) return;
  const moved = reference.getBoundingClientRect().top - before;
  if (Math.abs(moved) >= 0.5) scroller.scrollTop += moved;
}

/** Measures after each change of the document, and afresh when the width, a font or a picture changes. */
function paginator(view: EditorView, onPages: (pages: number) => void) {
  let frame = 0;
  let last: Measured | null = null;
  let whole = true;
  let width = 0;
  const run = () => {
    const current = key.getState(view.state)!.layout;
    const change = whole || !last ? null : changeBetween(last.doc, view.state.doc);
    if (!whole && last && !change) return;
    const again = change === null;
    whole = false;
    const next = measure(view, current, last, change);
    last = next.measured;
    if (sameLayout(current, next.layout)) return;
    const tr = view.state.tr.setMeta(key, { layout: next.layout, whole: again }).setMeta("addToHistory", false);
    holdingScroll(view, () => {
      if (!again) resizeGaps(key.getState(view.state)!.decorations, current.pushes, next.layout.pushes);
      view.dispatch(tr);
    });
    last = { ...last, doc: view.state.doc };
    onPages(next.layout.pages);
  };
  let queued = false;
  const schedule = (again = false) => {
    whole ||= again;
    cancelAnimationFrame(frame);
    frame = requestAnimationFrame(run);
  };
  // An edit is measured before the frame is drawn, so that the pages below it are drawn once, where they stay.
  const scheduleNow = () => {
    if (queued) return;
    queued = true;
    queueMicrotask(() => {
      queued = false;
      if (!whole && !view.isDestroyed) run();
    });
  };
  const observer = new ResizeObserver(([entry]) => {
    const now = entry?.contentRect.width ?? 0;
    if (Math.abs(now - width) < 0.5) return;
    width = now;
    schedule(true);
  });
  observer.observe(view.dom);
  const remeasure = () => schedule(true);
  const pictureLoaded = (event: Event) => event.target instanceof HTMLImageElement && remeasure();
  view.dom.addEventListener("load", pictureLoaded, true);
  document.fonts.addEventListener("loadingdone", remeasure);
  schedule(true);
  return {
    update: (_view: EditorView, previous: EditorState) => {
      if (previous.doc === view.state.doc) return;
      if (whole || !last) schedule();
      else scheduleNow();
    },
    destroy: () => {
      cancelAnimationFrame(frame);
      observer.disconnect();
      view.dom.removeEventListener("load", pictureLoaded, true);
      document.fonts.removeEventListener("loadingdone", remeasure);
    },
  };
}

/** Calls `onPages` with the page count whenever it changes. */
export const Pages = Extension.create<{ onPages: (pages: number) => void }>({
  name: "wordPages",
  addOptions: () => ({ onPages: () => {} }),
  addProseMirrorPlugins() {
    const { onPages } = this.options;
    return [
      new Plugin({
        key,
        state: {
          init: (_, state) => ({
            layout: { pushes: [] as Push[], pages: 1 },
            decorations: DecorationSet.create(state.doc, []),
          }),
          apply(tr, value, _old, state) {
            const measured = tr.getMeta(key) as { layout: Layout; whole: boolean } | undefined;
            if (measured) {
              const { layout, whole } = measured;
              const decorations = whole
                ? DecorationSet.create(state.doc, decorationsOf(state.doc, layout.pushes))
                : redecorate(state.doc, value.decorations, value.layout.pushes, layout.pushes);
              return { layout, decorations };
            }
            if (!tr.docChanged) return value;
            const pushes = value.layout.pushes.flatMap((push) => mapPush(push, tr.mapping));
            return { layout: { ...value.layout, pushes }, decorations: value.decorations.map(tr.mapping, tr.doc) };
          },
        },
        props: { decorations: (state) => key.getState(state)?.decorations },
        view: (view) => paginator(view, onPages),
      }),
    ];
  },
});
