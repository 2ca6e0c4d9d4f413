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

/** How many papers a BibTeX text sets out to hold, readable or not; macros and shared data hold none. */
export function countBibtexEntries(text: string): number {
  return text.match(/^[ \t]*@(?!(?:string|comment|preamble|xdata|set)\b)[\w-]+\s*[{(]/gim)?.length ?? 0;
}

const BYTE_ORDER_MARKS: [number[], string][] = [
  [[0xef, 0xbb, 0xbf], "utf-8"],
  [[0xff, 0xfe], "utf-16le"],
  [[0xfe, 0xff], "utf-16be"],
];

/** UTF-16 without a byte-order mark: in text that is mostly ASCII, every other byte is zero. */
function unmarkedUtf16(bytes: Uint8Array): string | undefined {
  const sample = bytes.subarray(0, 2000);
  const zeros = [0, 0];
  sample.forEach((byte, index) => {
    if (byte === 0) zeros[index % 2]! += 1;
  });
  const [evenZeros, oddZeros] = zeros as [number, number];
  const pairs = sample.length / 2;
  if (evenZeros > pairs * 0.3 && oddZeros === 0) return "utf-16be";
  if (oddZeros > pairs * 0.3 && evenZeros === 0) return "utf-16le";
  return undefined;
}

const CJK = /[\u3400-\u9fff\uf900-\ufaff]/u;
const ASCII_LETTER = /[A-Za-z]/;
const ACCENTED = /[\u00c0-\u024f]/u;
/** The bytes that Windows-1252 leaves undefined, which no real text holds. */
const UNDEFINED_IN_1252 = /[\u0081\u008d\u008f\u0090\u009d]/u;

/**
 * How much a decoding looks like real text: Chinese comes in runs of ideographs, while a Latin-1 byte read as
 * GB18030 gives one ideograph among Latin letters ("G髆ez"); an accented letter sits among Latin letters ("Gómez").
 */
function plausibility(text: string): number {
  const chars = [...text];
  let score = 0;
  chars.forEach((char, index) => {
    const neighbours = [chars[index - 1] ?? "", chars[index + 1] ?? ""];
    if (CJK.test(char)) score += neighbours.some((near) => CJK.test(near)) ? 1 : -1;
    else if (ACCENTED.test(char) && neighbours.some((near) => ASCII_LETTER.test(near))) score += 1;
    else if (UNDEFINED_IN_1252.test(char)) score -= 3;
  });
  return score;
}

function decodeStrictly(bytes: Uint8Array, encoding: string): string | undefined {
  try {
    return new TextDecoder(encoding, { fatal: true }).decode(bytes);
  } catch {
    return undefined;
  }
}

/**
 * Reference exports come in UTF-8, in UTF-16 from EndNote, in GBK from Chinese databases and in Windows-1252 from
 * older Western tools. A byte-order mark decides first, then strict UTF-8; otherwise the more plausible of GB18030
 * and Windows-1252, so that no byte of a Latin-1 file is joined to the brace after it.
 */
export function decodeExport(bytes: Uint8Array): string {
  const mark = BYTE_ORDER_MARKS.find(([prefix]) => prefix.every((byte, index) => bytes[index] === byte));
  if (mark) return new TextDecoder(mark[1]).decode(bytes.subarray(mark[0].length));
  const utf16 = unmarkedUtf16(bytes);
  if (utf16) return new TextDecoder(utf16).decode(bytes);
  const utf8 = decodeStrictly(bytes, "utf-8");
  if (utf8 !== undefined) return utf8;
  const latin = new TextDecoder("windows-1252").decode(bytes);
  const chinese = decodeStrictly(bytes, "gb18030");
  return chinese !== undefined && plausibility(chinese) > plausibility(latin) ? chinese : latin;
}

export function nonBlankLines(text: string): string[] {
  return text.split("\n").flatMap((line) => line.trim() || []);
}
