// One open project: its files, tabs, compiles, repository and assistants, kept in step with the disk.

import { createContext, use } from "react";
import { createStore } from "zustand";
import type { EditorPosition } from "@/editor";
import { fileKind } from "@/files/tree";
import { debounce } from "@/lib/debounce";
import { isWithin } from "@/lib/paths";
import type { Unlisten } from "@/native/bridge";
import { onFileChanged, stopWatch, watchDirectory, type FileChange } from "@/native/files";
import { detectMainFile } from "@/native/latex";
import type { PdfTarget } from "@/pdf";
import { storedLatexView, type LatexView } from "@/storage/writer";
import { reportError } from "@/ui";
import { Assistant } from "../assistant/assistant";
import { Repository } from "../git/repository";
import { Buffers } from "./buffers";
import { Build } from "./build";
import { Explorer } from "./explorer";
import { ProjectFolder, stageShown } from "./folder";
import { latexSettings } from "./settings";

/** Two versions of a file, shown in a tab of their own. */
export interface Comparison {
  title: string;
  path: string;
  /** Text in place of the versions is shown as it is: git's own words for a change that has no lines. */
  content: { original: string; modified: string } | string;
  /** The main one last. */
  actions?: { label: string; run: () => unknown }[];
}

export type SidebarPanel = "files" | "git" | "assistant";
export type WorkspaceDialog = "settings" | "distributions" | "templates";

interface View {
  layout: LatexView["layout"];
  panel: SidebarPanel;
  dialog: WorkspaceDialog | null;
  problemsOpen: boolean;
  comparison: Comparison | null;
  cursor: Required<EditorPosition>;
  /** The text selected in the editor. */
  selection: string;
  pdfTarget: PdfTarget | null;
}

const TREE_DELAY_MS = 300;
const GIT_DELAY_MS = 200;
const VIEW_DELAY_MS = 500;

export class Workspace {
  /** Tells two openings of one folder apart. */
  readonly id = crypto.randomUUID();
  readonly folder: ProjectFolder;
  readonly buffers: Buffers;
  readonly explorer: Explorer;
  readonly build: Build;
  readonly repository: Repository;
  readonly view = createStore<View>(() => ({
    layout: "split",
    panel: "files",
    dialog: null,
    problemsOpen: false,
    comparison: null,
    cursor: { line: 1, column: 1 },
    selection: "",
    pdfTarget: null,
  }));

  private readonly assistants = new Map<string, Assistant>();
  private readonly reloadTree = debounce(() => this.followTree(), TREE_DELAY_MS);
  private readonly reloadGit = debounce(() => this.repository.reload(), GIT_DELAY_MS);
  private readonly rememberViewSoon = debounce(() => this.rememberView(), VIEW_DELAY_MS);
  private subscriptions: Unlisten[] = [];

  constructor(
    path: string,
    readonly name: string,
  ) {
    this.folder = new ProjectFolder(path);
    this.buffers = new Buffers(this.folder, () => this.build.afterSave());
    this.explorer = new Explorer(this.folder, this.buffers);
    this.build = new Build(this.folder, this.buffers, this.explorer);
    this.repository = new Repository(this.folder, this.buffers, () => this.catchUp());
  }

  /** Reads the project and returns to where the user left it, or goes to `mainFile`. Nothing is left running. */
  async load(mainFile?: string) {
    await this.explorer.load();
    const last = storedLatexView(this.folder.path).read();
    const configured = mainFile ?? latexSettings.get().mainFilesByProject[this.folder.path] ?? last?.manuscript;
    const found = await this.folder.run((folder) => detectMainFile(folder, configured || null)).catch(() => null);
    if (found && !found.needs_user_input) this.build.setManuscript(found.main_file);

    const resumed = !mainFile && last && this.explorer.files.includes(last.file) ? last : null;
    const file = resumed?.file ?? this.build.manuscript ?? this.explorer.files.find((path) => fileKind(path) === "tex");
    if (file) await this.openFile(file, resumed?.line);
    if (resumed) this.view.setState({ layout: resumed.layout });
  }

  async start() {
    void this.repository.reload();
    this.subscriptions = [
      this.repository.fetchPeriodically(),
      stageShown.subscribe((shown) => shown && this.catchUp()),
      this.view.subscribe(this.rememberViewSoon),
      this.buffers.store.subscribe(this.rememberViewSoon),
      this.build.store.subscribe(({ report }, before) => {
        if (report && report !== before.report) this.view.setState({ problemsOpen: !report.success });
      }),
      await onFileChanged((change) => this.followChange(change)),
    ];
    await this.folder.run(watchDirectory).catch((error) => reportError("无法监视工程文件夹", error));
  }

  async close() {
    this.rememberView();
    this.folder.closed = true;
    this.buffers.close();
    for (const assistant of this.assistants.values()) assistant.stop();
    for (const unsubscribe of this.subscriptions) unsubscribe();
    for (const pending of [this.reloadTree, this.reloadGit, this.rememberViewSoon]) pending.cancel();
    await stopWatch();
  }

  /** Brings a file into view, at `line` when given. */
  async openFile(path: string, line?: number) {
    try {
      await this.buffers.open(path, line ? { line } : null);
      this.showSource(null);
    } catch (error) {
      reportError(`无法打开 ${path}`, error);
    }
  }

  showSource(comparison: Comparison | null) {
    this.view.setState(({ layout }) => ({ comparison, layout: layout === "preview" ? "split" : layout }));
  }

  showDialog(dialog: WorkspaceDialog | null) {
    this.view.setState({ dialog });
  }

  /** The manuscript stays the manuscript under its new name. */
  async move(from: string, to: string) {
    const { manuscript } = this.build;
    await this.explorer.move(from, to);
    if (manuscript && isWithin(manuscript, from)) this.build.setManuscript(to + manuscript.slice(from.length));
  }

  /** Each manuscript has conversations of its own. */
  assistantFor(manuscript: string): Assistant {
    const assistant = this.assistants.get(manuscript) ?? new Assistant(this, manuscript);
    this.assistants.set(manuscript, assistant);
    return assistant;
  }

  rememberView() {
    const { layout, cursor } = this.view.getState();
    const file = this.buffers.store.getState().active ?? "";
    storedLatexView(this.folder.path).write({
      manuscript: this.build.manuscript ?? "",
      file,
      layout,
      line: cursor.line,
    });
  }

  /** What changes while the stage is hidden is picked up in one go when it returns. */
  private followChange({ path }: FileChange) {
    if (!stageShown.getState()) return;
    void this.buffers.syncWithDisk(path);
    this.reloadTree();
    this.reloadGit();
  }

  private async catchUp() {
    await Promise.all([this.buffers.syncWithDisk(), this.followTree(), this.repository.reload()]);
    this.build.refreshPdf();
  }

  /** Pictures and PDFs have no buffer to compare, so the tree tells when they are gone. */
  private async followTree() {
    await this.explorer.reload();
    const { files } = this.explorer;
    for (const path of this.buffers.store.getState().paths) {
      if (!this.buffers.get(path) && !files.includes(path)) this.buffers.drop(path);
    }
    if (!this.build.store.getState().pdf) this.build.refreshPdf();
  }
}

export const WorkspaceContext = createContext<Workspace | null>(null);
export const useWorkspace = () => use(WorkspaceContext)!;
