// Which papers the table shows, and in what order. Everything here must stay quick for tens of thousands of papers.

import type { Collection, LibraryPaper } from "@/native/library";

export const FILTERS = {
  all: { label: "全部", accepts: () => true },
  pdf: { label: "有 PDF 原文", accepts: (paper) => Boolean(paper.pdf_path) },
  indexed: { label: "已建立页级索引", accepts: (paper) => paper.is_indexed },
  recordOnly: { label: "仅题录（待补 PDF）", accepts: (paper) => !paper.pdf_path },
  unindexed: { label: "PDF 待索引", accepts: (paper) => Boolean(paper.pdf_path) && !paper.is_indexed },
  notes: { label: "有精读笔记", accepts: (paper) => paper.notes.trim() !== "" },
} satisfies Record<string, { label: string; accepts: (paper: LibraryPaper) => boolean }>;

export type FilterId = keyof typeof FILTERS;

export type Scope = { kind: "all" } | { kind: "project" } | { kind: "collection"; id: string };

const SORT_VALUES = {
  title: (paper) => paper.title,
  authors: (paper) => paper.authors[0] || null,
  year: (paper) => paper.year,
  venue: (paper) => paper.venue || null,
  citations: (paper) => paper.citation_count,
  updated: (paper) => paper.updated_at,
} satisfies Record<string, (paper: LibraryPaper) => string | number | null>;

export interface Sort {
  key: keyof typeof SORT_VALUES;
  descending: boolean;
}

const collator = new Intl.Collator("zh-CN", { numeric: true });

/** Papers that lack the value come last in either direction. */
export function sortPapers(papers: readonly LibraryPaper[], { key, descending }: Sort): LibraryPaper[] {
  const valueOf = SORT_VALUES[key];
  return papers.toSorted((first, second) => {
    const [a, b] = [valueOf(first), valueOf(second)];
    if (a === null || b === null) return Number(a === null) - Number(b === null);
    const order = typeof a === "number" ? a - Number(b) : collator.compare(a, String(b));
    return descending ? -order : order;
  });
}

export interface SearchableRow {
  paper: LibraryPaper;
  text: string;
}

const rows = new WeakMap<LibraryPaper, SearchableRow>();

/** Made once per record, so that neither a keystroke nor a change to one paper folds the whole library's text again. */
export function searchable(paper: LibraryPaper): SearchableRow {
  let row = rows.get(paper);
  if (!row) {
    const { title, authors, year, venue, doi, arxiv_id, tags } = paper;
    row = { paper, text: [title, ...authors, year, venue, doi, arxiv_id, ...tags].join("\n").toLowerCase() };
    rows.set(paper, row);
  }
  return row;
}

const queryWords = (query: string) => query.toLowerCase().split(/\s+/).filter(Boolean);

/** The papers that pass the filter and hold every word of the query. */
export function filterPapers(all: readonly SearchableRow[], filter: FilterId, query: string): LibraryPaper[] {
  let left = all;
  for (const word of queryWords(query)) left = left.filter((row) => row.text.includes(word));
  return left.map((row) => row.paper).filter(FILTERS[filter].accepts);
}

export interface CollectionRow {
  collection: Collection;
  depth: number;
}

/** The collections in the order of their tree. One whose parent is missing stands at the top. */
export function collectionTree(collections: readonly Collection[]): CollectionRow[] {
  const ids = new Set(collections.map(({ id }) => id));
  const parentOf = ({ parentId }: Collection) => (parentId && ids.has(parentId) ? parentId : null);
  const branch = (parentId: string | null, depth: number): CollectionRow[] =>
    collections
      .filter((collection) => parentOf(collection) === parentId)
      .flatMap((collection) => [{ collection, depth }, ...branch(collection.id, depth + 1)]);
  return branch(null, 0);
}
