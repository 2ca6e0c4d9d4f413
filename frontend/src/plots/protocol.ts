// The messages between the page and its Python figure worker. Every reply carries the id of the request it answers.

export const PYTHON_RUNTIME_VERSION = "0.29.5";
declare const __FIGURE_PACKAGE_INDEX__: string;

/** Where numpy, scipy, pandas and matplotlib come from unless a request names another index: the build's setting,
 * empty on a development server started without it. The runtime itself is part of the page; what the index serves is
 * checked against the digests of the lock file that comes with it. */
export const DEFAULT_PACKAGE_INDEX = __FIGURE_PACKAGE_INDEX__;

export interface DataFields {
  format: "csv" | "tsv" | "json" | "xlsx";
  textData?: string;
  /** The workbook's bytes as base64 text. */
  binaryData?: string;
  dataPath: string;
  outputStem: string;
  columnWidthMm?: number;
  theme?: Record<string, unknown>;
}

export interface PlotFields extends DataFields {
  plotKind: string;
  xColumn?: string;
  yColumns?: string[];
  groupColumn?: string;
  errorBar: string;
  inferentialTests?: string[];
  title?: string;
  xLabel?: string;
  yLabel?: string;
  palette?: string;
  caption?: string;
}

export interface ScriptFields extends DataFields {
  pythonCode: string;
}

export type FigureJob = ({ type: "analyze_and_plot" } & PlotFields) | ({ type: "run_custom_script" } & ScriptFields);

export type FigureRequest = { id: string; indexURL?: string } & ({ type: "init" } | FigureJob);

export type Phase = "loading_runtime" | "loading_packages" | "executing" | "ready";

export type FigureReply =
  | { id: string; type: "status"; phase: Phase; message: string }
  | { id: string; type: "ready"; pyodideVersion: string; seabornLoaded: boolean; indexURL: string }
  | { id: string; type: "result"; payload: FigurePayload }
  | {
      id: string;
      type: "error";
      phase: "init" | "execution";
      message: string;
      traceback?: string;
      stdout?: string;
      stderr?: string;
    };

export interface LayoutDiagnostics {
  passed: boolean;
  issueCount: number;
  [key: string]: unknown;
}

export interface FigurePayload {
  columns: unknown[];
  rowCount: number;
  descriptiveStats: unknown[];
  inferentialTests: unknown[];
  latexBooktabsTable: string;
  generatedPythonCode: string;
  layoutDiagnostics?: LayoutDiagnostics;
  plotSummary?: unknown;
  png600DataUrl?: string;
  png300DataUrl?: string;
  svgMarkup?: string;
  pdfBase64?: string;
  stdout: string;
  stderr: string;
  seabornLoaded: boolean;
}
