// The Word package commands of the review stage: a manuscript's paragraphs, and polish written back as tracked changes.

import { invoke } from "./bridge";

export type ParagraphRole = "body" | "heading" | "title" | "caption" | "reference" | "code" | "table_cell";

export interface DocxParagraph {
  id: string;
  pIndex: number;
  text: string;
  role: string;
  headingLevel: number | null;
  inTable?: boolean;
  lockedByDefault: boolean;
  lockReason: string | null;
  sectionId: string;
  sectionTitle: string;
  hasNonText: boolean;
}

export interface DocxSection {
  id: string;
  title: string;
  level: number;
  paragraphCount: number;
  editableCount: number;
  charCount: number;
}

export interface DocxParagraphs {
  ok: boolean;
  error: string | null;
  paragraphs: DocxParagraph[];
  sections: DocxSection[];
  plain_text: string;
  total_paragraphs: number;
}

/** From a file path, or from the bytes when there is none. */
export const extractDocxParagraphs = (source: { filePath?: string; docxBase64?: string }) =>
  invoke<DocxParagraphs>("docx_extract_paragraphs", {
    filePath: source.filePath ?? null,
    docxBase64: source.docxBase64 ?? null,
  });

export interface PolishRevision {
  pIndex?: number;
  original: string;
  revised: string;
  reason?: string;
  diffTokens?: { value: string; added?: boolean; removed?: boolean }[];
}

export interface PolishedDocx {
  ok: boolean;
  docx_base64: string;
  byte_length: number;
  applied_count: number;
  skipped_count: number;
  skipped_reasons: string[];
  error: string | null;
}

export interface PolishRequest {
  filePath?: string;
  docxBase64?: string;
  outputPath?: string;
  mode: "track_changes" | "clean";
  author?: string;
  revisions: PolishRevision[];
}

/** Writes the revisions into the package; also into `outputPath` when given. */
export const applyDocxPolish = (request: PolishRequest) =>
  invoke<PolishedDocx>("docx_apply_polish", {
    filePath: request.filePath ?? null,
    docxBase64: request.docxBase64 ?? null,
    outputPath: request.outputPath ?? null,
    mode: request.mode,
    author: request.author ?? null,
    revisions: request.revisions,
  });
