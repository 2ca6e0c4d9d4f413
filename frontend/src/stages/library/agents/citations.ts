// Checks what an answer cites (reference numbers, pages, evidence ids and DOIs) against what it was given.

import { unique } from "@/lib/values";
import type { LibraryPaper } from "@/native/library";

export interface EvidenceAnchor {
  /** "E1", "E2", … */
  id: string;
  page: number;
  text: string;
}

export interface CitationFinding {
  kind: "out_of_range_ref" | "invalid_page" | "invalid_evidence" | "unverified_doi";
  token: string;
  reason: string;
}

export interface KnownEvidence {
  evidencePages?: readonly number[];
  evidenceAnchors?: readonly EvidenceAnchor[];
  verifiedDois?: readonly string[];
}

export interface CitedPage {
  page: number;
  evidenceId?: string;
}

type CitablePaper = Pick<LibraryPaper, "doi" | "page_count">;

const MAX_RANGE = 200;
const MAX_PLAUSIBLE_PAGE = 200;

const PAGE = String.raw`(?:(?<![a-z])pp?\.\s*(\d+)|第\s*(\d+)\s*页)(?:\s*[,，]\s*(E\d+))?`;
/** A bracketed mark that names a page, such as "[p.8, E3]" or "[BERT, 第 2 页]". */
export const PAGE_MARK = new RegExp(String.raw`\[[^[\]\n]*?${PAGE}[^[\]\n]*\]`, "gi");
const BARE_MARK_IN_CODE = new RegExp("`" + PAGE + "`", "gi");
const NUMBERS = /\[(\d+(?:\s*[-–—]\s*\d+)?(?:\s*,\s*\d+(?:\s*[-–—]\s*\d+)?)*)\]/g;
const FORMULA = /\$\$[\s\S]*?\$\$|\$[^$\n]*\$|\\\([\s\S]*?\\\)/g;
const DOI = /\b10\.\d{4,9}\/[\w.;()/:+<>#%-]+/g;

export function pagesInMark(mark: string): CitedPage[] {
  return [...mark.matchAll(new RegExp(PAGE, "gi"))].map(([, latin, chinese, id]) => ({
    page: Number(latin ?? chinese),
    evidenceId: id?.toUpperCase(),
  }));
}

function expandRange(range: string): number[] {
  const [from = 0, to = from] = range.split(/[-–—]/).map(Number);
  if (to < from || to - from > MAX_RANGE) return [from, to];
  return Array.from({ length: to - from + 1 }, (_, index) => from + index);
}

/** Formulas are left out: "[0, 1]" in one is an interval. */
function referenceNumbers(text: string): number[] {
  const lists = [...text.replace(FORMULA, " ").matchAll(NUMBERS)];
  return unique(lists.flatMap(([, list]) => list!.split(",").flatMap(expandRange)));
}

function pageProblem(page: number, maxPage: number, evidencePages?: readonly number[]): string | null {
  if (page < 1) return `页码 [p.${page}] 无效（页码必须 >= 1）`;
  if (evidencePages && !evidencePages.includes(page)) return `本次回答没有来自第 ${page} 页的证据`;
  if (maxPage > 0 && page > maxPage) return `页码 [p.${page}] 超出当前 PDF 总页数 (${maxPage})`;
  if (!evidencePages && maxPage === 0 && page > MAX_PLAUSIBLE_PAGE) return `页码 [p.${page}] 超出合理页码范围`;
  return null;
}

function checkPages(text: string, papers: readonly CitablePaper[], { evidencePages, evidenceAnchors }: KnownEvidence) {
  const maxPage = Math.max(0, ...papers.map((paper) => paper.page_count));
  const marks = [...(text.match(PAGE_MARK) ?? []), ...(text.match(BARE_MARK_IN_CODE) ?? [])];
  const findings = new Map<string, CitationFinding>();
  const note = (finding: CitationFinding) => findings.set(finding.token, finding);
  const invalidPages: number[] = [];
  for (const { page, evidenceId: id } of marks.flatMap(pagesInMark)) {
    const problem = pageProblem(page, maxPage, evidencePages);
    if (problem) {
      invalidPages.push(page);
      note({ kind: "invalid_page", token: `[p.${page}]`, reason: problem });
    } else if (id && evidenceAnchors && evidenceAnchors.find((anchor) => anchor.id === id)?.page !== page) {
      const reason = `证据 ${id} 与本次回答的第 ${page} 页原文不匹配`;
      note({ kind: "invalid_evidence", token: `[p.${page}, ${id}]`, reason });
    }
  }
  return { findings: [...findings.values()], invalidPages: unique(invalidPages) };
}

function withoutTrailingPunctuation(doi: string): string {
  const unbalanced = doi.endsWith(")") && doi.split(")").length > doi.split("(").length;
  return unbalanced || /[.;:>_]$/.test(doi) ? withoutTrailingPunctuation(doi.slice(0, -1)) : doi;
}

/** The DOIs in a text, each once. */
export function findDois(text: string): string[] {
  const found = (text.match(DOI) ?? []).map(withoutTrailingPunctuation);
  return [...new Map(found.map((doi) => [doi.toLowerCase(), doi])).values()];
}

export function verifyCitations(text: string, papers: readonly CitablePaper[], known: KnownEvidence = {}) {
  const invalidRefs = referenceNumbers(text).filter((number) => number < 1 || number > papers.length);
  const { findings: pageFindings, invalidPages } = checkPages(text, papers, known);
  const trusted = [...papers.map((paper) => paper.doi), ...(known.verifiedDois ?? [])].map((doi) => doi?.toLowerCase());
  const unverifiedDois = findDois(text).filter((doi) => !trusted.includes(doi.toLowerCase()));

  const unverified: CitationFinding[] = [
    ...invalidRefs.map((number) => ({
      kind: "out_of_range_ref" as const,
      token: `[${number}]`,
      reason: `编号 [${number}] 超出当前文献证据池范围 (1..${papers.length})`,
    })),
    ...pageFindings,
    ...unverifiedDois.map((doi) => ({
      kind: "unverified_doi" as const,
      token: doi,
      reason: `DOI ${doi} 未在当前已核验文献池中匹配`,
    })),
  ];
  const unverifiedTokens = unverified.map(({ token }) => token);
  return { ok: unverified.length === 0, invalidRefs, invalidPages, unverifiedDois, unverified, unverifiedTokens };
}
