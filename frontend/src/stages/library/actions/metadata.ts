// Checking papers against the literature services, and completing their records from what those know.

import { putPapers } from "@/app/state/papers";
import { untilAborted } from "@/lib/abort";
import { updatePaperMeta, type LibraryPaper, type PaperMetaUpdate } from "@/native/library";
import { verifyDoi, type NerithPaper } from "@/native/literature";
import { containsQuote, type ExtractedText } from "@/pdf";
import { findDois } from "../agents/citations";
import { arxivDoi, findArxivId } from "../model/references";
import { runJob, titleOf } from "./jobs";

const LOCAL_VENUE = "本地 PDF";

export async function saveMeta(paperId: string, update: PaperMetaUpdate): Promise<LibraryPaper> {
  const paper = await updatePaperMeta(paperId, update);
  putPapers([paper]);
  return paper;
}

/** Looks up a DOI, an arXiv id or an exact title; fails with the services' verdict when they do not know it. */
export async function lookUp(text: string, signal?: AbortSignal): Promise<NerithPaper> {
  const arxivId = findArxivId(text);
  const { verified, paper, message } = await untilAborted(verifyDoi(arxivId ? arxivDoi(arxivId) : text), signal);
  if (!verified || !paper) throw new Error(message);
  return { ...paper, arxiv_id: paper.arxiv_id ?? arxivId ?? null };
}

export function bestIdentifier({ doi, arxiv_id, title }: Pick<LibraryPaper, "doi" | "arxiv_id" | "title">): string {
  return doi?.trim() || (arxiv_id?.trim() ? `arXiv:${arxiv_id.trim()}` : title);
}

/** The fields that a record has a value for, as an update that leaves the others as they are. */
export function filledFields(found: NerithPaper | LibraryPaper): PaperMetaUpdate {
  const fields = {
    title: found.title,
    authors: found.authors.length > 0 && found.authors,
    year: found.year,
    venue: found.venue,
    doi: found.doi,
    arxivId: found.arxiv_id,
    abstractText: found.abstract_text,
    citationCount: found.citation_count,
    sourceUrl: "url" in found ? found.url : found.source_url,
    entryType: found.entry_type,
    volume: found.volume,
    issue: found.issue,
    pages: found.pages,
    publisher: found.publisher,
  };
  return Object.fromEntries(Object.entries(fields).filter(([, value]) => value));
}

export function hasPoorMetadata({ venue, authors, year, abstract_text }: LibraryPaper): boolean {
  return venue === LOCAL_VENUE || authors.length === 0 || year === null || !abstract_text;
}

/** Identifies a PDF by its first page and completes its record. Null when no service knows it. */
export async function enrichFromPdf(paper: LibraryPaper, { pages, heading }: ExtractedText, signal: AbortSignal) {
  const firstPage = pages[0]?.text ?? "";
  const printed = { doi: findDois(firstPage)[0] ?? null, arxiv_id: findArxivId(firstPage) ?? null };
  const identifier = bestIdentifier({ ...printed, title: heading || paper.title });
  const found = await lookUp(identifier, signal).catch(() => null);
  // A first page also prints the DOIs of other works, so the record must carry a title that stands on it.
  if (!found || !containsQuote(firstPage, found.title.slice(0, 40))) return null;
  return saveMeta(paper.id, filledFields(found));
}

/** What a service knows and the record lacks. Nothing that the user or an import has entered is replaced. */
function missingFields(paper: LibraryPaper, found: NerithPaper): PaperMetaUpdate {
  const verified = filledFields(found);
  if (paper.venue === LOCAL_VENUE) return verified;
  const { citationCount: _changesWithTime, ...held } = filledFields(paper);
  return Object.fromEntries(Object.entries(verified).filter(([field]) => !(field in held)));
}

export function verifyPapers(papers: LibraryPaper[]) {
  return runJob("核验 DOI", papers, titleOf, async (paper, { signal }) => {
    const found = await lookUp(bestIdentifier(paper), signal);
    const name = paper.title;
    const sameWork = containsQuote(found.title, name) || containsQuote(name, found.title);
    if (!sameWork && paper.venue !== LOCAL_VENUE) {
      return { state: "skipped", name, note: `标识符有效，但登记的标题是《${found.title}》，未改动题录` };
    }
    if (found.is_retracted) return { state: "failed", name, note: "该文献已被撤稿" };
    await saveMeta(paper.id, missingFields(paper, found));
    return { state: "done", name, note: `已通过 ${found.source} 核验` };
  });
}
