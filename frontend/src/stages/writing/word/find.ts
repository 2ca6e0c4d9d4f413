// Find and replace over the document's visible text. Every replacement is a tracked change, so the user reviews it
// like any other revision.

import type { Editor } from "@tiptap/core";
import { Fragment } from "@tiptap/pm/model";
import { trackedReplace } from "./tracking";
import { rangeOf, visibleBlocks } from "./visible";

interface Match {
  from: number;
  to: number;
}

/** Matches inside one text block, over text that is not struck through. */
export function findAll(editor: Editor, query: string): Match[] {
  if (!query) return [];
  return visibleBlocks(editor.state.doc).flatMap((block) => {
    const matches: Match[] = [];
    for (let at = block.text.indexOf(query); at >= 0; at = block.text.indexOf(query, at + query.length)) {
      const range = rangeOf(block, at, query.length);
      // A match broken by struck-through text is not one the reader sees.
      if (range.to - range.from === query.length) matches.push(range);
    }
    return matches;
  });
}

/** Replaces every match as a tracked change; gives the count. */
export function replaceAll(editor: Editor, query: string, replacement: string, author: string): number {
  const matches = findAll(editor, query);
  if (!matches.length) return 0;
  const { state } = editor;
  const tr = state.tr;
  for (const { from, to } of matches.reverse()) {
    const marks = state.doc.resolve(from + 1).marks();
    const content = replacement ? Fragment.from(state.schema.text(replacement, marks)) : Fragment.empty;
    trackedReplace(tr, state, from, to, content, author);
  }
  editor.view.dispatch(tr.setMeta("trackedAlready", true));
  return matches.length;
}
