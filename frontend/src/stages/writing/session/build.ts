// The manuscript and its compiles: one at a time, with the findings and the PDF of the last.

import { createStore } from "zustand";
import type { Finding } from "@/latex/DiagnosticList";
import { errorText } from "@/lib/errors";
import { baseName } from "@/lib/paths";
import { cleanAuxFiles, compileLatex, stopCompilation, type CompileResult } from "@/native/latex";
import { reportError, toast } from "@/ui";
import type { Buffers } from "./buffers";
import { chooseEngine, compileTarget, pdfOf, useToolchain, type EngineChoice } from "./engine";
import type { Explorer } from "./explorer";
import type { ProjectFolder } from "./folder";
import { compilesFromRoot, latexSettings, rememberMainFile } from "./settings";

export interface BuildReport {
  success: boolean;
  summary: string;
  /** Errors first. A finding names a file only when it is one of the project's. */
  findings: Finding[];
  log: string;
}

interface BuildState {
  manuscript: string | null;
  engine: EngineChoice;
  running: boolean;
  report: BuildReport | null;
  /** Relative to the project; null until the manuscript has one. */
  pdf: string | null;
  /** Grows whenever the PDF has to be read again. */
  revision: number;
}

const LOG_TAIL_CHARS = 2000;
const NOT_SAVED = "保存未落盘修改失败，已取消本次编译";

const failure = (message: string): BuildReport => ({
  success: false,
  summary: message,
  findings: [{ severity: "error", message }],
  log: "",
});

export class Build {
  readonly store = createStore<BuildState>(() => ({
    manuscript: null,
    engine: "auto",
    running: false,
    report: null,
    pdf: null,
    revision: 0,
  }));
  private current: Promise<BuildReport | null> | null = null;
  private stopped = false;
  private savedSinceStart = false;

  constructor(
    private readonly folder: ProjectFolder,
    private readonly buffers: Buffers,
    private readonly explorer: Explorer,
  ) {}

  get manuscript(): string | null {
    return this.store.getState().manuscript;
  }

  setManuscript(manuscript: string | null) {
    if (manuscript === this.manuscript) return;
    if (manuscript) rememberMainFile(this.folder.path, manuscript);
    this.store.setState({ manuscript, report: null, pdf: null });
    this.refreshPdf();
  }

  /** Shows the PDF that is on disk now, which someone else may have made. */
  refreshPdf() {
    const pdf = this.manuscript && pdfOf(this.manuscript);
    if (this.current || !pdf || !this.explorer.files.includes(pdf)) return;
    this.store.setState(({ revision }) => ({ pdf, revision: revision + 1 }));
  }

  /** Compiles what is in the editor now, after any compile that is under way. Null when stopped or out of date. */
  async compile(): Promise<BuildReport | null> {
    while (this.current) await this.current;
    this.stopped = false;
    this.store.setState({ running: true });
    this.current = this.run().finally(() => {
      this.current = null;
      this.store.setState({ running: false });
      if (this.savedSinceStart && !this.stopped) this.afterSave();
    });
    return this.current;
  }

  /** With automatic compiling on, a save starts a compile, or another one after the running one. */
  afterSave() {
    this.savedSinceStart = this.current !== null;
    if (!this.current && this.manuscript && latexSettings.get().autoCompile && !this.folder.closed) void this.compile();
  }

  async stop() {
    this.stopped = true;
    await stopCompilation().then(
      () => toast.info("已中止当前 LaTeX 编译"),
      (error) => reportError("中止编译失败", error),
    );
  }

  async clean() {
    if (!this.manuscript) return;
    const { folder, mainFile } = compileTarget(this.manuscript);
    await this.folder.run(() => cleanAuxFiles(this.folder.absolute(folder), mainFile));
    await this.explorer.reload();
  }

  private async run(): Promise<BuildReport | null> {
    const { manuscript } = this;
    const report = await this.produce(manuscript).catch((error) => failure(errorText(error)));
    if (this.folder.closed) toast.info("工作区已切换，编译结果属于上一个工作区");
    if (this.folder.closed || this.stopped || manuscript !== this.manuscript) return null;
    this.store.setState({ report });
    if (report.success && manuscript) {
      this.store.setState(({ revision }) => ({ pdf: pdfOf(manuscript), revision: revision + 1 }));
      void this.explorer.reload();
    }
    return report;
  }

  private async produce(manuscript: string | null): Promise<BuildReport> {
    const saved = await this.buffers.saveAll();
    this.savedSinceStart = false;
    if (!saved) return failure(NOT_SAVED);
    if (!manuscript) return failure("请先选择要编译的主文件");

    const { engine } = this.store.getState();
    const source = await this.buffers.textOf(manuscript);
    const compiler = engine === "auto" ? chooseEngine(source, useToolchain.getState().detected) : engine;
    const { folder, mainFile, args } = compileTarget(manuscript);
    const fromProjectRoot = compilesFromRoot(this.folder.path);
    const started = performance.now();
    const result = await this.folder.run(() => {
      if (this.stopped) throw new Error("已中止当前 LaTeX 编译");
      return compileLatex({ directory: this.folder.absolute(folder), compiler, mainFile, args, fromProjectRoot });
    });
    return this.reportOf(result, manuscript, (performance.now() - started) / 1000);
  }

  private reportOf(result: CompileResult, manuscript: string, seconds: number): BuildReport {
    const success = result.success && result.pdf_path !== null;
    const log = result.log ?? "";
    const findings: Finding[] = [...result.diagnostics, ...(result.warnings ?? [])].map((diagnostic) => ({
      ...diagnostic,
      file: diagnostic.file ? this.explorer.locate(diagnostic.file) : diagnostic.line ? manuscript : null,
    }));
    if (!success && result.diagnostics.length === 0) {
      const message = [result.error, log.slice(-LOG_TAIL_CHARS)].filter(Boolean).join("\n");
      findings.unshift({ severity: "error", message: message || "编译没有生成 PDF" });
    }
    const name = baseName(manuscript);
    const summary = success ? `${name} 编译成功 (${result.compiler_used}, ${seconds.toFixed(1)}s)` : `${name} 编译失败`;
    return { success, summary, findings, log };
  }
}
