import type { LibraryPaper } from "@/native/library";

/** A record for tests: empty but for `fields`. */
export function samplePaper(fields: Partial<LibraryPaper>): LibraryPaper {
  const texts = { id: "", title: "", venue: "", abstract_text: "", bibtex: "", gbt7714: "", notes: "" };
  const links = { doi: null, arxiv_id: null, pdf_path: null, pdf_url: null, source_url: null };
  const imprint = { year: null, entry_type: null, volume: null, issue: null, pages: null, publisher: null };
  const counts = { citation_count: 0, page_count: 0, created_at: 0, updated_at: 0 };
  return { ...texts, ...links, ...imprint, ...counts, authors: [], tags: [], is_indexed: false, ...fields };
}
