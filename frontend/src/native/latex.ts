// The TeX toolchain: finding and installing it, compiling inside the open project, and SyncTeX.

import { invoke, nativeEvent } from "./bridge";

export type TexEngine = "pdflatex" | "xelatex" | "lualatex" | "latexmk" | "tectonic";

export interface DetectedTool {
  name: string;
  path: string | null;
  available: boolean;
  version: string | null;
}

export type DetectedCompilers = Record<TexEngine, DetectedTool>;

export interface MainFileDetection {
  main_file: string | null;
  tex_files: string[];
  detection_method: "configured" | "single_file" | "auto_detected" | "ambiguous" | "none";
  needs_user_input: boolean;
  message: string;
}

export interface CompileRequest {
  directory: string;
  compiler: TexEngine;
  /** Relative to `directory`. */
  mainFile: string;
  args?: string[];
  fromProjectRoot?: boolean;
}

export interface LatexDiagnostic {
  /** Relative to the project root. */
  file: string | null;
  line: number | null;
  message: string;
  severity: "error" | "warning";
}

/** A compile that ran and failed is a result with `success` false, not an error. */
export interface CompileResult {
  success: boolean;
  exit_code: number | null;
  pdf_path: string | null;
  error: string | null;
  compiler_used: string | null;
  log: string | null;
  diagnostics: LatexDiagnostic[];
  warnings?: LatexDiagnostic[];
  page_count?: number;
}

export interface CompileOutput {
  /** One or more lines. */
  line: string;
  is_error: boolean;
  is_warning: boolean;
}

/** In PDF points from the top left corner of the page. */
export interface PdfPosition {
  page: number;
  x: number;
  y: number;
  h: number;
  v: number;
  width: number;
  height: number;
}

export interface SourcePosition {
  file: string;
  line: number;
  column: number;
}

export interface TexDistribution {
  name: string;
  id: string;
  description: string;
  install_command: string | null;
  download_url: string | null;
}

export interface InstallResult {
  success: boolean;
  message: string;
  needs_restart: boolean;
}

export interface InstallProgress {
  stage: "starting" | "downloading" | "checking" | "installing" | "complete";
  message: string;
  /** From 0 to 1. */
  progress: number | null;
}

export const detectCompilers = () => invoke<DetectedCompilers>("latex_detect_compilers");
export const detectMainFile = (directory: string, configuredMainFile: string | null = null) =>
  invoke<MainFileDetection>("latex_detect_main_file", { directory, configuredMainFile });

export const compileLatex = ({ args = [], fromProjectRoot = false, ...target }: CompileRequest) =>
  invoke<CompileResult>("latex_compile", { ...target, args, customPath: null, fromProjectRoot });
export const stopCompilation = () => invoke("latex_stop_compilation");
export const cleanAuxFiles = (directory: string, mainFile: string) =>
  invoke("latex_clean_aux_files", { directory, mainFile });
export const onCompileOutput = nativeEvent<CompileOutput>("latex-compile-output");

/** From the source to the PDF. */
export const synctexView = (texPath: string, line: number, col: number, pdfPath: string) =>
  invoke<PdfPosition>("latex_synctex_view", { texPath, line, col, pdfPath });
/** From the PDF to the source. */
export const synctexEdit = (pdfPath: string, page: number, x: number, y: number) =>
  invoke<SourcePosition>("latex_synctex_edit", { pdfPath, page, x, y });
export const isSynctexMissingError = (error: unknown) => String(error).includes("SYNCTEX_NOT_INSTALLED");

export const getDistributions = () => invoke<TexDistribution[]>("latex_get_distributions");
export const installDistribution = (distributionId: string) =>
  invoke<InstallResult>("latex_install", { distributionId });
export const installTectonic = () => invoke<DetectedTool>("latex_install_tectonic");
/** False when there is no TeX distribution to install it into. */
export const installSynctex = () => invoke<boolean>("latex_install_synctex");
export const openDownloadPage = (url: string) => invoke("latex_open_download_page", { url });
export const onInstallProgress = nativeEvent<InstallProgress>("latex-install-progress");
