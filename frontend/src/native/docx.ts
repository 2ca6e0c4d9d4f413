// Word documents: reading a .docx into the editor's tree, the report on what that tree cannot hold, the paragraph
// list, the in-place save that writes the tree back into the original package, and polish written back as tracked
// changes. A document is named by a path in
// the user's folders or sent as base64; the other one is null.

import { invoke } from "./bridge";

/** A node of the editor's tree; the core's Word commands read and write exactly this form. */
export interface EditorNode {
  type: string;
  attrs?: Record<string, unknown>;
  content?: EditorNode[];
  text?: string;
  marks?: { type: string; attrs?: Record<string, unknown> }[];
}

export type ParagraphRole = "body" | "heading" | "title" | "caption" | "reference" | "code" | "table_cell";

export type DocxSource = { filePath: string; docxBase64: null } | { filePath: null; docxBase64: string };

export const fromPath = (filePath: string): DocxSource => ({ filePath, docxBase64: null });
export const fromBase64 = (docxBase64: string): DocxSource => ({ filePath: null, docxBase64 });

export interface OoxmlFeatureCounts {
  omath: number;
  fields: number;
  headers_footers: number;
  footnotes_endnotes: number;
  merged_cells: number;
  track_changes: number;
  comments: number;
  drawings: number;
  images: number;
  tables: number;
  paragraphs: number;
}

export interface OoxmlInspection {
  ok: boolean;
  is_complex_ooxml: boolean;
  is_protected: boolean;
  has_omath: boolean;
  omath_count: number;
  has_fields: boolean;
  field_count: number;
  has_headers_footers: boolean;
  header_footer_count: number;
  has_footnotes_endnotes: boolean;
  footnote_endnote_count: number;
  has_merged_cells: boolean;
  merged_cell_count: number;
  has_track_changes_or_comments: boolean;
  track_change_count: number;
  comment_count: number;
  has_drawings_or_objects: boolean;
  drawing_count: number;
  has_images: boolean;
  image_count: number;
  reasons: string[];
  /** What the editor cannot show; the in-place save keeps it in the file all the same. */
  lost_features: string[];
  counts: OoxmlFeatureCounts;
  error: string | null;
}

export interface DocxImport {
  ok: boolean;
  title: string;
  doc: EditorNode;
  inspection: OoxmlInspection;
  error: string | null;
}

export interface DocxParagraph {
  id: string;
  pIndex: number;
  text: string;
  role: string;
  headingLevel: number | null;
  sectionId: string;
  sectionTitle: string;
  inTable?: boolean;
  hasNonText: boolean;
  lockedByDefault: boolean;
  lockReason: string | null;
}

export interface DocxSection {
  id: string;
  title: string;
  level: number;
  paragraphCount: number;
  editableCount: number;
  charCount: number;
}

export interface ParagraphExtraction {
  ok: boolean;
  paragraphs: DocxParagraph[];
  sections: DocxSection[];
  plain_text: string;
  total_paragraphs: number;
  error: string | null;
}

export const importDocx = (source: DocxSource) => invoke<DocxImport>("docx_import_ooxml", source);

export const inspectDocx = (source: DocxSource) => invoke<OoxmlInspection>("docx_inspect_ooxml", source);

/** The path is tried first when both are known. */
export const extractParagraphs = (source: DocxSource) => invoke<ParagraphExtraction>("docx_extract_paragraphs", source);

export interface DocxExport {
  ok: boolean;
  docx_base64: string;
  byte_length: number;
  error: string | null;
}

export interface ExportRequest {
  doc: EditorNode;
  /** Also writes the package there. */
  filePath: string | null;
  /** Overrides of the formatting profile. */
  profile: Record<string, unknown> | null;
  /**
   * The package the document was opened from. Given it, only the changed paragraphs are written and everything the
   * editor cannot show stays as stored.
   */
  originalDocxBase64: string | null;
}

export const exportDocx = ({ doc, filePath, profile, originalDocxBase64 }: ExportRequest) =>
  invoke<DocxExport>("docx_export_ooxml", { doc, filePath, profile, originalBytes: null, originalDocxBase64 });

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
