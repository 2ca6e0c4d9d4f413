// The paper library: records, imports, the page index, collections and PDF annotations. Times are Unix seconds.

import { invoke, nativeEvent } from "./bridge";
import type { NerithPaper, PaperMetadata } from "./literature";

export interface LibraryPaper extends PaperMetadata {
  pdf_path: string | null;
  source_url: string | null;
  tags: string[];
  notes: string;
  page_count: number;
  is_indexed: boolean;
  created_at: number;
  updated_at: number;
  entry_type: string | null;
  volume: string | null;
  issue: string | null;
  pages: string | null;
  publisher: string | null;
}

type DerivedField = "page_count" | "is_indexed" | "created_at" | "updated_at";

/** Without an id the core derives one from the DOI or arXiv id, so a paper added twice is stored once. */
export type LibraryPaperInput = Pick<LibraryPaper, "title" | "authors"> & {
  [Field in Exclude<keyof LibraryPaper, DerivedField | "title" | "authors">]?: LibraryPaper[Field] | null;
};

/** What is absent stays as it is. */
export interface PaperMetaUpdate {
  title?: string;
  authors?: string[];
  year?: number | null;
  clearYear?: boolean;
  venue?: string;
  doi?: string;
  arxivId?: string;
  abstractText?: string;
  citationCount?: number;
  sourceUrl?: string;
  entryType?: string;
  volume?: string;
  issue?: string;
  pages?: string;
  publisher?: string;
  tags?: string[];
  notes?: string;
}

export interface PageText {
  page_num: number;
  text: string;
}

export interface ChunkHit {
  chunk_id: number;
  paper_id: string;
  paper_title: string;
  authors: string[];
  year: number | null;
  doi: string | null;
  page_num: number;
  snippet: string;
  score: number;
}

export interface ChunkSearchOptions {
  /** Absent searches every paper. */
  paperIds?: string[] | null;
  topK?: number;
  queryEmbedding?: number[] | null;
}

export interface EnwRisImport {
  detectedFormat: "ris" | "enw";
  importedCount: number;
  skippedCount: number;
  papers: LibraryPaper[];
}

export interface ZoteroSync {
  importedCount: number;
  collectionsCount: number;
  bbtUsed: boolean;
  bbtWarning: string | null;
  sourcePath: string;
  papers: LibraryPaper[];
}

export interface ScanItem {
  path: string;
  file_name: string;
  kind: "document" | "dataset" | "pdf" | "bibtex";
  size_bytes: number;
  preview_text: string;
  bib_papers: LibraryPaperInput[];
  detected_doi: string | null;
  detected_arxiv: string | null;
}

export interface Collection {
  id: string;
  name: string;
  parentId: string | null;
  paperIds: string[];
  createdAt: number;
  updatedAt: number;
}

export type AnnotationKind = "highlight" | "note" | "bookmark";

export interface PdfAnnotation {
  id: string;
  paperId: string;
  pageNum: number;
  kind: AnnotationKind;
  quote: string;
  note: string;
  color: string;
  rectsJson: string;
  createdAt: number;
  updatedAt: number;
}

/** With an id it replaces that annotation. */
export type PdfAnnotationInput = Pick<PdfAnnotation, "paperId" | "pageNum" | "kind"> &
  Partial<Pick<PdfAnnotation, "id" | "quote" | "note" | "color" | "rectsJson">>;

/** The library's form of a record found online, tagged with its source. */
export function paperInputFromSearch(found: NerithPaper): LibraryPaperInput {
  return {
    id: found.doi || found.arxiv_id ? undefined : found.id,
    title: found.title,
    authors: found.authors,
    year: found.year,
    venue: found.venue,
    doi: found.doi,
    arxiv_id: found.arxiv_id,
    abstract_text: found.abstract_text,
    citation_count: found.citation_count,
    source_url: found.url,
    pdf_url: found.pdf_url,
    bibtex: found.bibtex,
    gbt7714: found.gbt7714,
    tags: [found.source],
    entry_type: found.entry_type,
    volume: found.volume,
    issue: found.issue,
    pages: found.pages,
    publisher: found.publisher,
  };
}

export const listPapers = () => invoke<LibraryPaper[]>("library_list_papers");
export const upsertPaper = (paper: LibraryPaperInput) => invoke<LibraryPaper>("library_upsert_paper", { paper });
export const deletePaper = (paperId: string) => invoke("library_delete_paper", { paperId });
export const updatePaperMeta = (paperId: string, update: PaperMetaUpdate) =>
  invoke<LibraryPaper>("library_update_paper_meta", { paperId, ...update });

export const importPdf = (sourcePath: string, titleHint: string | null = null) =>
  invoke<LibraryPaper>("library_import_pdf", { sourcePath, titleHint });
export const attachPdf = (paperId: string, sourcePath: string) =>
  invoke<LibraryPaper>("library_attach_pdf", { paperId, sourcePath });
export const downloadPdfForPaper = (paperId: string, pdfUrl: string) =>
  invoke<LibraryPaper>("library_download_pdf_for_paper", { paperId, pdfUrl });
export const downloadAndAddPdf = (paper: NerithPaper) =>
  invoke<LibraryPaper>("library_download_and_add_pdf", { paper });
export const importBibtex = (bibText: string) => invoke<LibraryPaper[]>("library_import_bibtex", { bibText });
export const importEnwRis = (content: string, collectionId: string | null = null) =>
  invoke<EnwRisImport>("library_import_enw_ris", { content, formatHint: null, collectionId });
export const syncZotero = (zoteroPath: string | null = null, useBbt = true, bbtUrl: string | null = null) =>
  invoke<ZoteroSync>("library_zotero_sync", { zoteroPath, useBbt, bbtUrl });
export const scanPaths = (paths: string[]) => invoke<ScanItem[]>("explore_scan_paths", { paths });

export const indexPaperPages = (paperId: string, pages: PageText[], embeddings: number[][] | null = null) =>
  invoke<LibraryPaper>("library_index_paper_pages", { paperId, pages, embeddings });
export const searchChunks = (
  query: string,
  { paperIds = null, topK = 10, queryEmbedding = null }: ChunkSearchOptions = {},
) => invoke<ChunkHit[]>("library_search_chunks", { query, paperIds, topK, queryEmbedding });

export const listCollections = () => invoke<Collection[]>("library_list_collections");
export const createCollection = (name: string, parentId: string | null = null) =>
  invoke<Collection>("library_create_collection", { name, parentId });
export const renameCollection = (collectionId: string, name: string) =>
  invoke("library_rename_collection", { collectionId, name });
export const deleteCollection = (collectionId: string) => invoke("library_delete_collection", { collectionId });
export const assignPaperCollection = (paperId: string, collectionId: string, assigned: boolean) =>
  invoke("library_assign_paper_collection", { paperId, collectionId, assigned });

export const listAnnotations = (paperId: string) =>
  invoke<PdfAnnotation[]>("library_list_paper_annotations", { paperId });
export const upsertAnnotation = (input: PdfAnnotationInput) =>
  invoke<PdfAnnotation>("library_upsert_pdf_annotation", { input });
export const deleteAnnotation = (annotationId: string) => invoke("library_delete_pdf_annotation", { annotationId });

// Layout-keeping translation of a paper's PDF into Chinese

export interface PdfTranslationProgress {
  requestId: string;
  message: string;
}

export const onPdfTranslationProgress = nativeEvent<PdfTranslationProgress>("library-pdf-translation-progress");

/** The translation of the paper's current PDF, when one has been made. */
export function getTranslatedPdf(paperId: string): Promise<string | null> {
  return invoke("library_get_translated_pdf", { paperId });
}

/** Resolves with the translated PDF's path. Listen for the request's progress before calling. */
export function translatePdf(paperId: string, requestId: string): Promise<string> {
  return invoke("library_translate_pdf", { paperId, requestId });
}

/** Returns at once; the translation ends with "PDF 翻译已取消". */
export function cancelPdfTranslation(requestId: string): Promise<void> {
  return invoke("library_cancel_pdf_translation", { requestId });
}
