// The formatting audit of a Word document and the formatting profiles it is held to: a profile taken from a
// template .docx, and the audit of the editor's tree against the profile in force.

import { invoke } from "./bridge";
import type { DocxSource, EditorNode } from "./docx";

/**
 * A formatting profile: page, fonts, title, headings, body, table, caption and reference settings with its identity.
 * A profile that is sent is merged over the built-in one, so it may hold only the keys it changes.
 */
export interface FormatProfile {
  id: string;
  name: string;
  shortLabel: string;
  description: string;
  sourceTemplateName?: string;
  [group: string]: unknown;
}

export type AuditSeverity = "error" | "warn" | "pass";

export interface AuditIssue {
  id: string;
  severity: AuditSeverity;
  category: string;
  title: string;
  detail: string;
  /** The top-level block it points at; 0 for the whole document. */
  blockIndex: number;
  snippet: string;
  /** One-click formatting can repair this kind of finding. */
  fixable: boolean;
}

export interface AuditStats {
  headings: number;
  bodyParagraphs: number;
  tables: number;
  threeLineTables: number;
  images: number;
  references: number;
  placeholders: number;
  emptyParagraphs: number;
  fixableIssues: number;
  errors: number;
  warnings: number;
}

export interface AuditReport {
  ok: boolean;
  score: number;
  summary: string;
  stats: AuditStats;
  issues: AuditIssue[];
  error: string | null;
}

/** What the audit reads of the package's inspection. */
export interface AuditInspection {
  is_complex_ooxml: boolean;
  is_protected: boolean;
  lost_features: string[];
}

/** The tree without the pictures' data: the audit counts pictures but never looks at them, and they are most of a
 * thesis's bytes. */
export function withoutPictureData(node: EditorNode): EditorNode {
  const stripped: EditorNode = { ...node };
  if (node.type === "image" && node.attrs) {
    stripped.attrs = Object.fromEntries(Object.entries(node.attrs).filter(([name]) => name !== "src"));
  }
  if (node.content) stripped.content = node.content.map(withoutPictureData);
  return stripped;
}

export const auditDocument = (doc: EditorNode, profile: FormatProfile | null, inspection: AuditInspection | null) =>
  invoke<AuditReport>("docx_audit_document", { doc: withoutPictureData(doc), profile, inspection });

export interface ExtractedProfile {
  ok: boolean;
  profile: FormatProfile;
  error: string | null;
}

/** The path is read when it is given; the file name names the profile. */
export const extractTemplateProfile = (source: DocxSource, fileName: string | null) =>
  invoke<ExtractedProfile>("docx_extract_template", { ...source, fileName });
