// Papers as text for other programs, and identifiers out of text.

import type { LibraryPaper } from "@/native/library";

const RIS_TYPES: Record<string, string> = {
  article: "JOUR",
  inproceedings: "CONF",
  conference: "CONF",
  book: "BOOK",
  incollection: "CHAP",
  inbook: "CHAP",
  phdthesis: "THES",
  mastersthesis: "THES",
  techreport: "RPRT",
  misc: "GEN",
};

function risRecord(paper: LibraryPaper): string {
  const [firstPage, lastPage] = paper.pages?.split(/\s*[-–—]+\s*/) ?? [];
  const fields = [
    ["TY", RIS_TYPES[paper.entry_type ?? "article"] ?? "GEN"],
    ["TI", paper.title],
    ...paper.authors.map((author) => ["AU", author]),
    ["PY", paper.year?.toString()],
    ["T2", paper.venue],
    ["VL", paper.volume],
    ["IS", paper.issue],
    ["SP", firstPage],
    ["EP", lastPage],
    ["PB", paper.publisher],
    ["DO", paper.doi],
    ["UR", paper.source_url],
    ["AB", paper.abstract_text],
    ...paper.tags.map((tag) => ["KW", tag]),
  ];
  const lines = fields.flatMap(([tag, value]) => (value ? `${tag}  - ${value.replace(/\s+/g, " ")}` : []));
  return [...lines, "ER  - "].join("\r\n");
}

/** Two entries with one key would make BibTeX drop the second, so a repeated key gets a number. */
function bibtexEntries(papers: readonly LibraryPaper[]): string[] {
  const used = new Set<string>();
  return papers.map((paper) =>
    paper.bibtex.trim().replace(/^(@\w+\s*[{(]\s*)([^\s,]+)/, (_whole, opening: string, key: string) => {
      let free = key;
      for (let number = 2; used.has(free.toLowerCase()); number++) free = `${key}-${number}`;
      used.add(free.toLowerCase());
      return opening + free;
    }),
  );
}

interface ReferenceFormat {
  label: string;
  write: (papers: readonly LibraryPaper[]) => string;
}

export const REFERENCE_FORMATS = {
  gbt: {
    label: "GB/T 7714",
    write: (papers) =>
      papers.map(({ gbt7714 }, index) => (papers.length > 1 ? `[${index + 1}] ${gbt7714}` : gbt7714)).join("\n"),
  },
  bib: { label: "BibTeX", write: (papers) => bibtexEntries(papers).join("\n\n") + "\n" },
  ris: { label: "RIS", write: (papers) => papers.map(risRecord).join("\r\n\r\n") + "\r\n" },
} satisfies Record<string, ReferenceFormat>;

export type ReferenceFormatId = keyof typeof REFERENCE_FORMATS;

const ARXIV_ID = String.raw`(\d{4}\.\d{4,5}|[a-z-]+\/\d{7})(?:v\d+)?`;
const LABELLED_ARXIV_ID = new RegExp(String.raw`arxiv(?::\s*|\.org\/(?:abs|pdf)\/)${ARXIV_ID}`, "i");
const BARE_ARXIV_ID = new RegExp(`^${ARXIV_ID}$`, "i");

/** An arXiv id that is the whole text, or is labelled as one in it; without its version. */
export function findArxivId(text: string): string | undefined {
  return (BARE_ARXIV_ID.exec(text.trim()) ?? LABELLED_ARXIV_ID.exec(text))?.[1];
}

/** The look-up knows DOIs and titles only; every arXiv paper has this DOI. */
export const arxivDoi = (id: string) => `10.48550/arXiv.${id}`;

/** How many entries a BibTeX text sets out to hold, whether or not they can be read. */
export function countBibtexEntries(text: string): number {
  return text.match(/^[ \t]*@(?!(?:string|comment|preamble)\b)[\w-]+\s*[{(]/gim)?.length ?? 0;
}

/** Reference exports come in UTF-8, in UTF-16 from EndNote, and in GBK from Chinese databases. */
export function decodeExport(bytes: Uint8Array): string {
  if (bytes[0] === 0xff && bytes[1] === 0xfe) return new TextDecoder("utf-16le").decode(bytes);
  try {
    return new TextDecoder("utf-8", { fatal: true }).decode(bytes);
  } catch {
    return new TextDecoder("gb18030").decode(bytes);
  }
}

export function nonBlankLines(text: string): string[] {
  return text.split("\n").flatMap((line) => line.trim() || []);
}
