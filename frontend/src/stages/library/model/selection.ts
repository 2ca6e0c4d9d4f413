// Selecting rows as in a file manager: click, Ctrl+click, Shift+click and the arrow keys.

export interface Selection {
  ids: ReadonlySet<string>;
  /** Where a range starts. */
  anchor: string | null;
  /** The row that the keyboard is on. */
  cursor: string | null;
}

export interface Modifiers {
  range?: boolean;
  toggle?: boolean;
}

export const NO_SELECTION: Selection = { ids: new Set(), anchor: null, cursor: null };

export function selectIds(ids: readonly string[]): Selection {
  return { ids: new Set(ids), anchor: ids[0] ?? null, cursor: ids[0] ?? null };
}

export function selectRow(
  selection: Selection,
  rows: readonly { id: string }[],
  index: number,
  { range, toggle }: Modifiers,
): Selection {
  const { id } = rows[index]!;
  const ids = new Set(toggle ? selection.ids : []);
  const anchorIndex = range ? rows.findIndex((row) => row.id === selection.anchor) : -1;
  if (anchorIndex < 0) {
    if (!ids.delete(id)) ids.add(id);
    return { ids, anchor: id, cursor: id };
  }
  for (const row of rows.slice(Math.min(anchorIndex, index), Math.max(anchorIndex, index) + 1)) ids.add(row.id);
  return { ids, anchor: selection.anchor, cursor: id };
}
