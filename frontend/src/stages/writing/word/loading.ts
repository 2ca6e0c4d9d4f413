// Opening a long document. Laying out a thesis takes the web view a second or more, so the editor starts with the
// first pages' blocks, draws them, and takes in the rest a slice per frame after that; pagination measures only what
// came in; while the user types it waits. Whatever reads the whole document (saving, the draft, the assistant) takes in
// what is left at once.

import type { Editor, JSONContent } from "@tiptap/core";

/** Transactions that carry this meta only bring in the rest of the document as opened: they are not edits. */
export const LOADING_META = "wordLoading";

/** Enough text for the first few pages. */
const FIRST_CHARACTERS = 2000;
const FIRST_BLOCKS = 40;
/** What one frame takes in: each frame that changes the document costs a repaint, so the slices are large. */
const SLICE_CHARACTERS = 12000;
const SLICE_BLOCKS = 120;

const textLength = (node: JSONContent): number =>
  (node.text?.length ?? 0) + (node.content ?? []).reduce((sum, child) => sum + textLength(child), 0);

/** How many of `blocks` from `start` make up at most `characters` of text and `limit` blocks; at least one. */
function sliceEnd(blocks: JSONContent[], start: number, characters: number, limit: number) {
  let end = start;
  let taken = 0;
  while (end < blocks.length && end - start < limit && (end === start || taken < characters)) {
    taken += textLength(blocks[end]!);
    end += 1;
  }
  return end;
}

/** The document cut into what is drawn at once and the blocks that follow. */
export function firstPages(doc: JSONContent): { first: JSONContent; rest: JSONContent[] } {
  const blocks = doc.content ?? [];
  const count = sliceEnd(blocks, 0, FIRST_CHARACTERS, FIRST_BLOCKS);
  return { first: { ...doc, content: blocks.slice(0, count) }, rest: blocks.slice(count) };
}

/** Until the user has paused this long, no slice comes in: each one costs a frame that typing would feel. */
const QUIET_MS = 1000;

export interface Intake {
  /** Settles when the whole document is in. */
  done: Promise<void>;
  /** Takes in all that is left at once, for what needs the whole document now. */
  now: () => void;
  /** Ends the intake of an editor that goes away. */
  stop: () => void;
}

/** Takes `rest` into the editor after its first drawn frame, a slice per frame while the user does not type. */
export function takeInRest(editor: Editor, rest: JSONContent[]): Intake {
  let frame = 0;
  let next = 0;
  let lastInput = 0;
  let finish = () => {};
  const done = new Promise<void>((resolve) => (finish = resolve));
  const typed = () => void (lastInput = performance.now());
  editor.view.dom.addEventListener("beforeinput", typed);
  editor.view.dom.addEventListener("keydown", typed);
  const settle = () => {
    editor.view.dom.removeEventListener("beforeinput", typed);
    editor.view.dom.removeEventListener("keydown", typed);
    finish();
  };
  const later = () => (frame = requestAnimationFrame(() => (frame = requestAnimationFrame(slice))));
  const take = (end: number) => {
    if (editor.isDestroyed) return settle();

    const nodes = rest.slice(next, end).map((block) => editor.schema.nodeFromJSON(block));
    next = end;
    const { tr } = editor.state;
    tr.insert(tr.doc.content.size, nodes);
    editor.view.dispatch(tr.setMeta(LOADING_META, true).setMeta("addToHistory", false).setMeta("trackedAlready", true));
    if (next >= rest.length) settle();
  };
  function slice() {
    if (performance.now() - lastInput >= QUIET_MS) take(sliceEnd(rest, next, SLICE_CHARACTERS, SLICE_BLOCKS));
    if (next < rest.length && !editor.isDestroyed) later();
  }
  if (rest.length) later();
  else settle();
  return {
    done,
    now: () => {
      cancelAnimationFrame(frame);
      if (next < rest.length) take(rest.length);
    },
    stop: () => {
      cancelAnimationFrame(frame);
      settle();
    },
  };
}
