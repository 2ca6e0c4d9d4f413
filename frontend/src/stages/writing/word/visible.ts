// The text a reader sees in the document: tracked deletions left out, each character with its document position, so
// that what is found in the text can be changed in the tree.

import type { Node as PmNode } from "@tiptap/pm/model";

export interface VisibleBlock {
  node: PmNode;
  /** Where the block starts. */
  pos: number;
  text: string;
  /** The document position of each character of `text`. */
  positions: number[];
}

export function visibleBlock(node: PmNode, pos: number): VisibleBlock {
  const positions: number[] = [];
  let text = "";
  node.forEach((child, offset) => {
    if (!child.isText || child.marks.some((mark) => mark.type.name === "trackDelete")) return;
    for (let index = 0; index < child.text!.length; index += 1) positions.push(pos + 1 + offset + index);
    text += child.text;
  });
  return { node, pos, text, positions };
}

/** Every text block of the document, in order. */
export function visibleBlocks(doc: PmNode): VisibleBlock[] {
  const blocks: VisibleBlock[] = [];
  doc.descendants((node, pos) => {
    if (!node.isTextblock) return true;
    blocks.push(visibleBlock(node, pos));
    return false;
  });
  return blocks;
}

/** The document range of the `length` characters from `start` of a block's visible text. */
export const rangeOf = ({ positions }: VisibleBlock, start: number, length: number) => ({
  from: positions[start]!,
  to: positions[start + length - 1]! + 1,
});
