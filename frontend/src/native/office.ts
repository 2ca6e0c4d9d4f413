// The office engines of the Word preview: which suites are here, the two file commands, and the PDF proof.

import { invoke } from "./bridge";

export type OfficeEngineId = "word" | "wps" | "libreoffice";

export interface OfficeEngine {
  id: OfficeEngineId;
  label: string;
  available: boolean;
  path: string | null;
  supports_markup_toggle: boolean;
  supports_layout_metadata: boolean;
  supports_field_update: boolean;
}

export interface OfficeEngineDetection {
  /** Word, WPS and LibreOffice, in this order; only LibreOffice can be available on Linux. */
  engines: OfficeEngine[];
  preferred: OfficeEngineId | null;
  has_pdf_engine: boolean;
}

export interface DocxFileStat {
  exists: boolean;
  size: number;
  modified_ms: number;
}

export interface OfficeRenderOptions {
  includeMarkup?: boolean;
  /** An engine id, or "auto" for the first available. */
  preferredEngine?: string;
  updateFields?: boolean;
}

export interface OfficeRender {
  /** False when no engine made a PDF; `error` and `attempts` then say why. */
  ok: boolean;
  engine: OfficeEngineId | null;
  engine_label: string | null;
  pdf_base64: string | null;
  byte_length: number;
  /** The proof came from memory, without starting an engine. */
  cached: boolean;
  elapsed_ms: number;
  include_markup: boolean;
  /** Layout as Word and WPS report it; LibreOffice reports none. */
  metadata: unknown;
  attempts: string[];
  error: string | null;
}

/** The kept detection unless `forceRefresh`. */
export const detectOfficeEngines = (forceRefresh = false) =>
  invoke<OfficeEngineDetection>("office_detect_engines", { forceRefresh });

/** Never fails: anything but a readable .docx file reads as missing. */
export const statDocx = (filePath: string) => invoke<DocxFileStat>("office_stat_docx", { filePath });

/** Opens the document in the user's own program, without waiting for it. */
export const openDocxExternally = (filePath: string) => invoke("office_open_external_docx", { filePath });

/** A first proof takes LibreOffice a second or more to start; say that it is rendering. */
export const renderDocxPdf = (docxBase64: string, options: OfficeRenderOptions = {}) =>
  invoke<OfficeRender>("office_render_docx_pdf", { docxBase64, ...options });
