// Literature on the internet: search, citation snowball, verification, full text and figures.

import { invoke, nativeEvent } from "./bridge";

export interface FulltextCandidate {
  url: string;
  file_name: string;
  source: string;
  size_bytes: number | null;
}

/** What a record found online and a paper of the library have in common. */
export interface PaperMetadata {
  id: string;
  title: string;
  authors: string[];
  year: number | null;
  venue: string;
  doi: string | null;
  arxiv_id: string | null;
  abstract_text: string;
  citation_count: number;
  pdf_url: string | null;
  bibtex: string;
  gbt7714: string;
}

export interface NerithPaper extends PaperMetadata {
  pdf_candidates?: FulltextCandidate[];
  url: string | null;
  /** The keys of all contributing sources, joined by "+". */
  source: string;
  relation?: string;
  entry_type?: string;
  volume?: string;
  issue?: string;
  pages?: string;
  publisher?: string;
  is_retracted?: boolean;
  publication_type?: string;
}

export interface SourceStat {
  source: string;
  count: number;
  error: string | null;
}

export interface SearchResult {
  papers: NerithPaper[];
  source_stats: SourceStat[];
}

interface ResultBounds {
  yearFrom?: number | null;
  yearTo?: number | null;
  limit?: number;
}

export interface SearchOptions extends ResultBounds {
  queries?: string[] | null;
  sources?: string[] | null;
  onlyOaPdf?: boolean;
  /** Only the streamed search chooses its sources by discipline. */
  discipline?: string | null;
}

export interface SearchSourceResult {
  request_id: string;
  source: string;
  papers: NerithPaper[];
  ok: boolean;
  error?: string;
  count: number;
  duration_ms: number;
}

export interface SnowballSeed {
  title: string;
  doi?: string | null;
  arxiv_id?: string | null;
}

export interface Verification {
  verified: boolean;
  confidence: "none" | "exact_doi" | "title_match" | "unverified";
  paper: NerithPaper | null;
  message: string;
}

export interface FulltextHints {
  doi?: string | null;
  arxivId?: string | null;
  sourceUrl?: string | null;
  pdfUrl?: string | null;
  pdfCandidates?: FulltextCandidate[];
}

export interface FulltextRequest {
  title?: string | null;
  doi?: string | null;
  arxivId?: string | null;
  maxChars?: number;
  query?: string;
}

export interface Fulltext {
  fulltext_available: boolean;
  source: string;
  title: string;
  source_url: string | null;
  sections_preview: string[];
  text: string;
  char_count: number;
  truncated: boolean;
}

interface FigureOwner {
  paper_id: string;
  paper_title: string;
  paper_index: number;
}

export interface FigureRequest extends FigureOwner {
  url?: string | null;
  arxiv_id?: string | null;
}

export interface PaperFigure extends FigureOwner {
  image_url: string;
  caption: string;
  source: string;
}

export interface PresentationSource {
  version_url: string;
  sections: string[];
  text: string;
  truncated: boolean;
  figures: PaperFigure[];
  tables: [caption: string, rows: string[][]][];
}

export interface PaperMcpStatus {
  available: boolean;
  connected: boolean;
  launcher: string;
  tool_names: string[];
  message: string;
}

const SEARCH_DEFAULTS = { onlyOaPdf: false, limit: 10 } satisfies SearchOptions;

export const searchPapers = (query: string, options: Omit<SearchOptions, "discipline"> = {}) =>
  invoke<SearchResult>("nerith_search", { query, ...SEARCH_DEFAULTS, ...options });
/** Also reports each source through `onSearchSource` as soon as it has answered. */
export const searchPapersStreamed = (requestId: string, query: string, options: SearchOptions = {}) =>
  invoke<SearchResult>("nerith_search_stream", { requestId, query, ...SEARCH_DEFAULTS, ...options });
export const onSearchSource = nativeEvent<SearchSourceResult>("nerith-search-source");

export const snowball = (seeds: SnowballSeed[], bounds: ResultBounds = {}) =>
  invoke<SearchResult>("nerith_snowball", { seeds, limit: 12, ...bounds });
export const verifyDoi = (doiOrTitle: string) => invoke<Verification>("nerith_verify_doi", { doiOrTitle });

export const resolveFulltext = (hints: FulltextHints) =>
  invoke<{ candidates: FulltextCandidate[]; notices: string[] }>("nerith_resolve_fulltext", hints);
export const fetchFulltext = (request: FulltextRequest) => invoke<Fulltext>("nerith_fetch_paper_fulltext", request);
export const extractPaperFigures = (items: FigureRequest[]) =>
  invoke<PaperFigure[]>("nerith_extract_paper_figures", { items });
export const getPresentationSource = (item: FigureRequest, doi: string | null) =>
  invoke<PresentationSource | null>("nerith_presentation_source", { item, doi });
/** Gives a data URL. */
export const getPresentationImage = (url: string) => invoke<string>("nerith_presentation_image", { url });

export const getPaperMcpStatus = () => invoke<PaperMcpStatus>("mcp_paper_status");
export const callPaperMcpTool = (toolName: string, toolArguments: unknown) =>
  invoke<SearchResult & { text_output: string }>("mcp_paper_search_tool", { toolName, arguments: toolArguments });
