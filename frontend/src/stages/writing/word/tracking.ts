// Tracked changes. While tracking is on, what the user types arrives marked as an insertion and what they delete stays
// in the text, struck through as a deletion; text that was itself a tracked insertion is simply removed again. Find
// and replace and the assistant write through the same replacement, so their edits are tracked alike.

import { Extension } from "@tiptap/core";
import { Fragment, type Mark, type MarkType, type Node as PmNode } from "@tiptap/pm/model";
import { TextSelection, type EditorState, type Transaction } from "@tiptap/pm/state";
import { ReplaceStep } from "@tiptap/pm/transform";

export interface Reviser {
  author: string;
  /** On while changes are tracked. */
  tracking: () => boolean;
}

let nextRevision = Date.now() % 100_000;

function revisionMark(type: MarkType, author: string): Mark {
  return type.create({ revId: String(++nextRevision), author, date: new Date().toISOString().slice(0, 19) + "Z" });
}

function markedAsInserted(fragment: Fragment, state: EditorState, insertion: Mark): Fragment {
  const { trackInsert, trackDelete } = state.schema.marks;
  const nodes: PmNode[] = [];
  fragment.forEach((node) => {
    if (node.isText) {
      const marks = node.marks.filter((mark) => mark.type !== trackDelete && mark.type !== trackInsert);
      nodes.push(node.mark(insertion.addToSet(marks)));
    } else nodes.push(node.copy(markedAsInserted(node.content, state, insertion)));
  });
  return Fragment.from(nodes);
}

/**
 * The mark for text inserted at `pos`: that of the author's own insertion just before it, so that typing on extends
 * one revision as Word counts it (and the text joins the element already drawn), else a new revision.
 */
function insertionMarkAt(doc: PmNode, pos: number, type: MarkType, author: string): Mark {
  const before = doc.resolve(pos).nodeBefore;
  const own = before?.isText ? type.isInSet(before.marks) : undefined;
  return own && own.attrs.author === author ? own : revisionMark(type, author);
}

/** True when the range lies inside one text block, so that striking it through keeps the block structure. */
function withinOneBlock(doc: PmNode, from: number, to: number) {
  const start = doc.resolve(from);
  return start.parent.isTextblock && start.sameParent(doc.resolve(to));
}

/**
 * Replaces [from, to) by `content` as a tracked change on `tr`: the old text is struck through (or dropped when it was
 * a tracked insertion), the new text follows it marked as inserted. Gives the position after the new text, or null
 * when the range crosses blocks and cannot be tracked.
 */
export function trackedReplace(
  tr: Transaction,
  state: EditorState,
  from: number,
  to: number,
  content: Fragment,
  author: string,
): number | null {
  if (!withinOneBlock(tr.doc, from, to)) return null;
  const { trackInsert, trackDelete } = state.schema.marks;
  const inserted = markedAsInserted(content, state, insertionMarkAt(tr.doc, to, trackInsert!, author));
  tr.insert(to, inserted);
  const afterInsert = tr.steps.length;
  const end = to + inserted.size;
  const ownInsertions: [number, number][] = [];
  tr.doc.nodesBetween(from, to, (node, pos) => {
    if (!node.isText) return;
    const start = Math.max(pos, from);
    const stop = Math.min(pos + node.nodeSize, to);
    if (trackInsert!.isInSet(node.marks)) ownInsertions.push([start, stop]);
    else if (!trackDelete!.isInSet(node.marks)) tr.addMark(start, stop, revisionMark(trackDelete!, author));
  });
  for (const [start, stop] of ownInsertions.reverse()) tr.delete(start, stop);
  return tr.mapping.slice(afterInsert).map(end);
}

/** The user's own edit, redone as a tracked change; the edit unchanged when it is not one that can be tracked. */
function tracked(tr: Transaction, state: EditorState, author: string): Transaction {
  const [step] = tr.steps;
  if (tr.steps.length !== 1 || !(step instanceof ReplaceStep) || tr.getMeta("history$") || tr.getMeta("trackedAlready"))
    return tr;
  const { from, to, slice } = step;
  let inline = true;
  slice.content.forEach((node) => void (inline &&= node.isInline));
  if (slice.openStart || slice.openEnd || !inline || (from === to && slice.size === 0)) return tr;
  const redone = state.tr;
  const end = trackedReplace(redone, state, from, to, slice.content, author);
  if (end === null) return tr;
  const caret = slice.size > 0 || tr.selection.head > from ? end : redone.mapping.map(from, -1);
  redone.setSelection(TextSelection.create(redone.doc, caret));
  for (const key of ["uiEvent", "paste"]) if (tr.getMeta(key)) redone.setMeta(key, tr.getMeta(key));
  return redone.scrollIntoView();
}

export const TrackChanges = Extension.create<Reviser>({
  name: "trackChanges",
  addOptions: () => ({ author: "作者", tracking: () => false }),
  dispatchTransaction({ transaction, next }) {
    const { tracking, author } = this.options;
    next(transaction.docChanged && tracking() ? tracked(transaction, this.editor.state, author) : transaction);
  },
});

/** Accepts or rejects every tracked change: the kept side loses its mark, the other side goes. */
export function settleAll(state: EditorState, accept: boolean): Transaction {
  const { trackInsert, trackDelete } = state.schema.marks;
  const keep = accept ? trackInsert! : trackDelete!;
  const drop = accept ? trackDelete! : trackInsert!;
  const tr = state.tr;
  const dropped: [number, number][] = [];
  state.doc.descendants((node, pos) => {
    if (!node.isText) return;
    if (drop.isInSet(node.marks)) dropped.push([pos, pos + node.nodeSize]);
  });
  tr.removeMark(0, state.doc.content.size, keep);
  for (const [from, to] of dropped.reverse()) tr.delete(from, to);
  return tr;
}

/** How many tracked insertions and deletions the document holds, counted by revision. */
export function countRevisions(doc: PmNode): number {
  const ids = new Set<string>();
  doc.descendants((node) => {
    for (const mark of node.marks) {
      if (mark.type.name === "trackInsert" || mark.type.name === "trackDelete") ids.add(String(mark.attrs.revId));
    }
  });
  return ids.size;
}
