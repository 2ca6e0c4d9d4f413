// A4 pages. The text flows in one column as wide as the page's type area; after each change the blocks are measured
// and any that would cross the bottom of a page's type area, or follow an explicit page break, is pushed to the top
// of the next page by a spacer. Table rows are pushed alike, so a long table splits between rows as in Word.

import { Extension } from "@tiptap/core";
import type { Node as PmNode } from "@tiptap/pm/model";
import { Plugin, PluginKey, type EditorState } from "@tiptap/pm/state";
import { Decoration, DecorationSet, type EditorView } from "@tiptap/pm/view";

/** A4 at 96 pixels to the inch, with margins of 25.4 mm as Word sets them. */
export const PAGE = { width: 794, height: 1123, margin: 96, gap: 24 };
export const TYPE_AREA = PAGE.height - 2 * PAGE.margin;
/** From the top of one page's type area to the next. */
export const STRIDE = PAGE.height + PAGE.gap;

interface Push {
  pos: number;
  height: number;
  row: boolean;
}

interface Layout {
  pushes: Push[];
  pages: number;
}

const key = new PluginKey<{ layout: Layout; decorations: DecorationSet }>("wordPages");

function spacer(height: number) {
  const element = document.createElement("div");
  element.className = "word-page-gap";
  element.style.height = `${height}px`;
  element.contentEditable = "false";
  return element;
}

function decorate(doc: PmNode, pushes: Push[]): DecorationSet {
  const decorations = pushes.flatMap(({ pos, height, row }) => {
    if (!row) return [Decoration.widget(pos, () => spacer(height), { side: -1, key: `gap-${pos}-${height}` })];
    const node = doc.nodeAt(pos);
    const cells: Decoration[] = [];
    node?.forEach((cell, offset) => {
      const at = pos + 1 + offset;
      cells.push(Decoration.node(at, at + cell.nodeSize, { style: `padding-top: ${height}px`, class: "word-split" }));
    });
    return cells;
  });
  return DecorationSet.create(doc, decorations);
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

/** Measures the document as drawn and works out the pushes afresh, discounting the ones in place. */
function measure(view: EditorView, current: Layout): Layout {
  const frame = view.dom.getBoundingClientRect();
  const origin = frame.top;
  // A narrow window draws the page scaled down; the layout is worked out at full size.
  const scale = view.dom.offsetHeight ? frame.height / view.dom.offsetHeight : 1;
  const applied = new Map(current.pushes.map((push) => [push.pos, push.height]));
  const pushes: Push[] = [];
  let appliedSoFar = 0;
  let shift = 0;
  let forced = false;
  let bottom = 0;

  const place = (pos: number, element: HTMLElement, row: boolean) => {
    const own = applied.get(pos) ?? 0;
    const box = element.getBoundingClientRect();
    const naturalTop = (box.top - origin) / scale - appliedSoFar - (row ? 0 : own);
    const naturalHeight = box.height / scale - (row ? own : 0);
    appliedSoFar += own;
    const top = naturalTop + shift;
    const height = pushFor(top, naturalHeight, forced);
    if (height > 0) {
      pushes.push({ pos, height, row });
      shift += height;
    }
    forced = false;
    bottom = Math.max(bottom, top + height + naturalHeight);
  };

  view.state.doc.forEach((block, offset) => {
    const element = view.nodeDOM(offset);
    if (!(element instanceof HTMLElement)) return;
    if (block.attrs.pageBreakBefore === true) forced = true;
    if (block.type.name === "table" && element.offsetHeight > 0) {
      const rows = element.querySelectorAll(":scope > table > tbody > tr, :scope > tbody > tr");
      block.forEach((_row, rowOffset, index) => {
        const tr = rows[index];
        if (tr instanceof HTMLElement) place(offset + 1 + rowOffset, tr, true);
      });
    } else place(offset, element, false);
    forced = block.type.name === "pageBreak";
  });
  return { pushes, pages: Math.max(1, Math.ceil((bottom + 1) / STRIDE)) };
}

const sameLayout = (a: Layout, b: Layout) =>
  a.pages === b.pages &&
  a.pushes.length === b.pushes.length &&
  a.pushes.every((push, index) => {
    const other = b.pushes[index]!;
    return push.pos === other.pos && push.row === other.row && Math.abs(push.height - other.height) < 1;
  });

/** Where the table rows start that the layout moved to a new page. */
export const splitRows = (state: EditorState) =>
  (key.getState(state)?.layout.pushes ?? []).filter(({ row }) => row).map(({ pos }) => pos);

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
            const layout = tr.getMeta(key) as Layout | undefined;
            if (layout) return { layout, decorations: decorate(state.doc, layout.pushes) };
            if (!tr.docChanged) return value;
            const pushes = value.layout.pushes.map((push) => ({ ...push, pos: tr.mapping.map(push.pos) }));
            return { layout: { ...value.layout, pushes }, decorations: value.decorations.map(tr.mapping, tr.doc) };
          },
        },
        props: { decorations: (state) => key.getState(state)?.decorations },
        view(view) {
          let frame = 0;
          const schedule = () => {
            cancelAnimationFrame(frame);
            frame = requestAnimationFrame(() => {
              const current = key.getState(view.state)!.layout;
              const next = measure(view, current);
              if (sameLayout(current, next)) return;
              view.dispatch(view.state.tr.setMeta(key, next).setMeta("addToHistory", false));
              onPages(next.pages);
            });
          };
          const observer = new ResizeObserver(schedule);
          observer.observe(view.dom);
          schedule();
          return {
            update: (_view, previous) => void (previous.doc !== view.state.doc && schedule()),
            destroy: () => {
              cancelAnimationFrame(frame);
              observer.disconnect();
            },
          };
        },
      }),
    ];
  },
});
