// The page's copy of the library's papers. Whoever changes the library tells this store, and every stage follows.

import { useMemo } from "react";
import { create } from "zustand";
import { errorText } from "@/lib/errors";
import { listPapers, type LibraryPaper } from "@/native/library";
import type { NerithPaper } from "@/native/literature";
import { forgetProjectPapers } from "./projects";

interface Papers {
  papers: LibraryPaper[];
  loaded: boolean;
  /** Why the last load failed; the list is then the one from before. */
  error: string | null;
}

export const usePapers = create<Papers>(() => ({ papers: [], loaded: false, error: null }));

let latestLoad = 0;

export async function reloadPapers() {
  const load = ++latestLoad;
  const outcome = await listPapers().then(
    (papers) => ({ papers, error: null }),
    (error: unknown) => ({ error: errorText(error) }),
  );
  if (load === latestLoad) usePapers.setState({ ...outcome, loaded: true });
}

/** Takes in records that a command has just stored: known papers are replaced in place, new ones come first. */
export function putPapers(stored: LibraryPaper[]) {
  usePapers.setState(({ papers }) => {
    const fresh = new Map(stored.map((paper) => [paper.id, paper]));
    const known = papers.map((paper) => fresh.get(paper.id) ?? paper);
    for (const paper of papers) fresh.delete(paper.id);
    return { papers: [...fresh.values(), ...known] };
  });
}

/** Drops papers that the core has deleted, from the projects too. */
export function forgetPapers(paperIds: string[]) {
  const gone = new Set(paperIds);
  usePapers.setState(({ papers }) => ({ papers: papers.filter((paper) => !gone.has(paper.id)) }));
  forgetProjectPapers(gone);
}

/** The library's papers with these ids, in library order. */
export function usePapersById(paperIds: string[]): LibraryPaper[] {
  const papers = usePapers((state) => state.papers);
  return useMemo(() => {
    const wanted = new Set(paperIds);
    return papers.filter((paper) => wanted.has(paper.id));
  }, [papers, paperIds]);
}

/** The library's record of a paper found online, if it has one. */
export function findInLibrary(papers: readonly LibraryPaper[], found: NerithPaper): LibraryPaper | undefined {
  const doi = found.doi?.toLowerCase();
  return papers.find(
    (paper) =>
      paper.id === found.id ||
      (doi && paper.doi?.toLowerCase() === doi) ||
      (found.arxiv_id && paper.arxiv_id === found.arxiv_id),
  );
}
