// The manuscript of a workspace: compiling it, its integrity gates, its saved versions and copies made from it.

import { invoke, invokeForBytes } from "./bridge";
import type { CompileResult } from "./latex";

export interface IntegrityIssue {
  severity: "blocking" | "warning";
  code: string;
  message: string;
  /** Relative to the workspace. */
  file?: string;
  line?: number;
}

export interface IntegrityReport {
  passed: boolean;
  blocking_count: number;
  warning_count: number;
  bib_entry_count: number;
  cited_key_count: number;
  verified_citation_count: number;
  missing_citations: string[];
  unused_citations: string[];
  missing_figures: string[];
  placeholder_count: number;
  placeholders: string[];
  has_brief: boolean;
  has_plan: boolean;
  has_main_tex: boolean;
  has_compiled_pdf: boolean;
  issues: IntegrityIssue[];
}

export interface PaperVersion {
  id: string;
  number: number;
  label: string | null;
  created_ms: number;
  main_file: string;
  /** The version's own read-only copy, never the user's workspace. */
  workspace_dir: string;
  pdf_rel_path: string | null;
}

export interface WorkspaceCompileResult extends CompileResult {
  paper_version: PaperVersion | null;
  paper_version_error: string | null;
}

export interface PaperProject {
  workspace_dir: string;
  main_file: string;
  compiler: string | null;
  label: string;
  created_ms: number;
}

/** A successful compile is also saved as a version. */
export const compileWorkspace = (workspaceDir: string, mainFile: string | null = null) =>
  invoke<WorkspaceCompileResult>("opencode_compile_workspace_latex", { workspaceDir, mainFile });
export const runIntegrityGates = (workspaceDir: string, sessionMainFile: string | null = null) =>
  invoke<IntegrityReport>("opencode_run_integrity_gates", { workspaceDir, sessionMainFile });

/** Newest first. */
export const listVersions = (workspaceDir: string) => invoke<PaperVersion[]>("paper_list_versions", { workspaceDir });
export const saveVersion = (workspaceDir: string, mainFile: string, label = "") =>
  invoke<PaperVersion>("paper_save_version", { workspaceDir, mainFile, label: label || undefined });

export const createPaperProject = (workspaceDir: string, mainFile: string, kind: "latex" | "ppt", label: string) =>
  invoke<PaperProject>("paper_create_project", { workspaceDir, mainFile, kind, label });
/** Gives the bytes of a ZIP archive. */
export const exportArchive = (workspaceDir: string, mainFile: string) =>
  invokeForBytes("paper_export_archive", { workspaceDir, mainFile });
