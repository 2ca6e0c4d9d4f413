// The "pyodide_plot" service: the agent's plot tool hands the page a dataset or a script; the Python figure worker
// analyses and draws it, and the figures and the reproducible script are saved into the workspace.

import { base64Of } from "@/lib/dataUrl";
import { isFiniteNumber, isRecord } from "@/lib/values";
import { readWorkspaceDataUrl, readWorkspaceFile, writeWorkspaceBinary, writeWorkspaceFile } from "@/native/workspace";
import { runFigureJob } from "./figureWorker";
import type { DataFields, FigureJob, FigurePayload } from "./protocol";

export const PLOT_KINDS = [
  "bar",
  "bar_stacked",
  "line_err",
  "area",
  "dual_axis",
  "pie_donut",
  "scatter_reg",
  "violin_box",
  "raincloud",
  "heatmap",
  "confusion_matrix",
  "roc_pr",
  "forest",
  "kaplan_meier",
  "volcano",
  "bland_altman",
  "radar",
  "contour",
  "upset",
  "venn",
  "chord",
  "custom",
];
const ERROR_BARS = ["none", "sd", "se", "ci95"];
const TESTS = ["welch_t", "mann_whitney", "anova", "kruskal_wallis", "pearson", "spearman"];
const MAX_STDOUT = 2000;
const MAX_STDERR = 1000;

const text = (value: unknown) => (typeof value === "string" ? value.trim() : "");
const optionalText = (value: unknown) => text(value) || undefined;

function choice(name: string, value: unknown, allowed: string[], fallback: string): string {
  const chosen = text(value) || fallback;
  if (!allowed.includes(chosen)) throw new Error(`不支持的 ${name}: ${chosen}。可选值：${allowed.join(", ")}`);
  return chosen;
}

function texts(name: string, value: unknown): string[] | undefined {
  if (value === undefined || value === null) return undefined;
  if (!Array.isArray(value) || !value.every((item) => typeof item === "string" && item.trim())) {
    throw new Error(`${name} 必须是非空字符串组成的数组。`);
  }
  return value.map((item: string) => item.trim());
}

/** The output name without its extension, in letters, digits, "_" and "-", at most 48 characters. */
export function outputStem(name: unknown, now = Date.now()): string {
  const given = (typeof name === "string" ? name : "fig_analysis").trim();
  const dot = given.lastIndexOf(".");
  const stem = (dot >= 0 ? given.slice(0, dot) : given).replace(/[^A-Za-z0-9_-]+/g, "_").slice(0, 48);
  return stem || `fig_${now.toString(36)}`;
}

export function dataFormat(dataFile: string): DataFields["format"] {
  const lower = dataFile.toLowerCase();
  if (lower.endsWith(".xls")) throw new Error("请先将 .xls 数据另存为 .xlsx 或 CSV。");
  if (lower.endsWith(".tsv")) return "tsv";
  if (lower.endsWith(".json")) return "json";
  if (lower.endsWith(".xlsx")) return "xlsx";
  return "csv";
}

interface PlotPlan {
  dataFile: string;
  stem: string;
  /** The job without its data, which is read only after every argument has been checked. */
  job: FigureJob;
}

/** Checks the arguments in the order the agent is told about them, before anything is read. */
export function planPlot(args: Record<string, unknown>): PlotPlan {
  const dataFile = text(args.data_file).replaceAll("\\", "/");
  const pythonCode = text(args.python_code);
  const plotKind = choice("plot_kind", args.plot_kind, PLOT_KINDS, "bar");
  const custom = Boolean(pythonCode) || plotKind === "custom";
  if (custom && !pythonCode) throw new Error("custom 绘图需要提供 python_code。");
  if (!custom && !dataFile) throw new Error("内置绘图需要提供 data_file。");
  const stem = outputStem(args.output_name);
  const common = {
    format: dataFile ? dataFormat(dataFile) : "csv",
    dataPath: dataFile,
    outputStem: stem,
    columnWidthMm: isFiniteNumber(args.column_width_mm) ? args.column_width_mm : undefined,
    theme: isRecord(args._theme) ? args._theme : undefined,
  } as const;
  if (custom) return { dataFile, stem, job: { type: "run_custom_script", ...common, pythonCode } };
  const tests = texts("inferential_tests", args.inferential_tests);
  tests?.forEach((test) => choice("inferential_tests", test, TESTS, test));
  const job: FigureJob = {
    type: "analyze_and_plot",
    ...common,
    plotKind,
    xColumn: optionalText(args.x_column),
    yColumns: texts("y_columns", args.y_columns),
    groupColumn: optionalText(args.group_column),
    errorBar: choice("error_bar", args.error_bar, ERROR_BARS, "none"),
    inferentialTests: tests,
    title: optionalText(args.title),
    xLabel: optionalText(args.x_label),
    yLabel: optionalText(args.y_label),
    palette: optionalText(args.palette),
    caption: optionalText(args.caption),
  };
  return { dataFile, stem, job };
}

async function withData(workspaceDir: string, { dataFile, job }: PlotPlan): Promise<FigureJob> {
  if (!dataFile) return job;
  if (job.format === "xlsx")
    return { ...job, binaryData: base64Of(await readWorkspaceDataUrl(workspaceDir, dataFile)) };
  return { ...job, textData: await readWorkspaceFile(workspaceDir, dataFile) };
}

/** One save at a time per workspace and stem, whatever its case. */
const saving = new Map<string, Promise<unknown>>();

function inTurnFor<Result>(key: string, work: () => Promise<Result>): Promise<Result> {
  const result = (saving.get(key) ?? Promise.resolve()).then(work);
  const settled = result.catch(() => {});
  saving.set(key, settled);
  void settled.then(() => saving.get(key) === settled && saving.delete(key));
  return result;
}

interface SavedFiles {
  figures: string[];
  png?: string;
  script: string;
}

function saveFiles(workspaceDir: string, stem: string, payload: FigurePayload): Promise<SavedFiles> {
  return inTurnFor(`${workspaceDir}\n${stem.toLowerCase()}`, async () => {
    const png = payload.png600DataUrl ?? payload.png300DataUrl;
    const files: [string, string | undefined, typeof writeWorkspaceFile][] = [
      [`figures/${stem}.pdf`, payload.pdfBase64, writeWorkspaceBinary],
      [`figures/${stem}.png`, png && base64Of(png), writeWorkspaceBinary],
      [`figures/${stem}.svg`, payload.svgMarkup, writeWorkspaceFile],
    ];
    const figures: string[] = [];
    for (const [path, content, write] of files) {
      if (!content) continue;
      await write(workspaceDir, path, content);
      figures.push(path);
    }
    const script = `scripts/${stem}.py`;
    await writeWorkspaceFile(workspaceDir, script, `${payload.generatedPythonCode.trimEnd()}\n`);
    return { figures, png: png ? `figures/${stem}.png` : undefined, script };
  });
}

function hint(payload: FigurePayload, png: string | undefined): string | undefined {
  const diagnostics = payload.layoutDiagnostics;
  if (diagnostics && !diagnostics.passed) {
    return `检测到 ${diagnostics.issueCount} 处图表排版/重叠问题，请根据 layout_diagnostics 调整 figsize/layout='constrained'/标题换行/wspace/标注偏移后重绘，并用 read 复查 ${png ?? "PNG"}。`;
  }
  if (png) return `L1 几何碰撞检测通过。建议用 read（或委派 visual-critic）目视复查 ${png} 的曲线、图例与数据可读性。`;
  return undefined;
}

function answer(payload: FigurePayload, saved: SavedFiles) {
  const include = saved.figures.find((path) => path.endsWith(".pdf") || path.endsWith(".png"));
  const reply: Record<string, unknown> = {
    saved_script: saved.script,
    saved_figures: saved.figures,
    latex_include_path: include ? `../${include}` : null,
    row_count: payload.rowCount,
    columns: payload.columns,
    descriptive_stats: payload.descriptiveStats,
    inferential_tests: payload.inferentialTests,
    plot_summary: payload.plotSummary,
    latex_booktabs_table: payload.latexBooktabsTable,
    stdout: payload.stdout.slice(0, MAX_STDOUT),
    stderr: payload.stderr.slice(0, MAX_STDERR),
  };
  if (payload.layoutDiagnostics) reply.layout_diagnostics = payload.layoutDiagnostics;
  const advice = hint(payload, saved.png);
  if (advice) reply.hint = advice;
  return reply;
}

/** Gives the reply's payload. The caller puts "Pyodide 统计绘图失败: " before the message of what is thrown. */
export async function renderPlot(callId: string, workspaceDir: string, args: Record<string, unknown>) {
  const plan = planPlot(args);
  const job = await withData(workspaceDir, plan);
  const payload = await runFigureJob(`job_${callId}`, job);
  const complete = payload.pdfBase64 && (payload.png600DataUrl || payload.png300DataUrl) && payload.svgMarkup;
  if (job.type === "analyze_and_plot" && !complete) throw new Error("绘图未返回完整的 PDF、PNG 和 SVG 文件。");
  return answer(payload, await saveFiles(workspaceDir, plan.stem, payload));
}
