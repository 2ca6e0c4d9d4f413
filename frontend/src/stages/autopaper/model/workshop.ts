// The workshop of one project: its conversation, and the state of its workspace, which is read again whenever the
// agent or the user has done something to it.

import { createContext, use } from "react";
import { createStore, useStore } from "zustand";
import { Conversation, perProject, type TurnSetup } from "@/agent/conversation";
import { usePapers } from "@/app/state/papers";
import { taskPaperIds } from "@/app/state/projects";
import { debounce } from "@/lib/debounce";
import { errorText } from "@/lib/errors";
import { onAgentEvent } from "@/native/agent";
import type { AgentEvent } from "@/native/agentRecords";
import type { ModelTier } from "@/native/chat";
import type { LatexDiagnostic } from "@/native/latex";
import { listVersions, type PaperVersion } from "@/native/manuscript";
import type { ResearchProject } from "@/native/projects";
import { listInventory, readWorkspaceFile, type WorkspaceInventory } from "@/native/workspace";
import { turnContext, type TemplateReference } from "../prompts";
import { CLAIM_LEDGER, claimsOf, locateFile, type Claim } from "./files";
import { OpenFile } from "./openFile";
import { RevisionQueue } from "./revisions";

export type PanelId = "materials" | "files" | "pdf" | "figures" | "gates" | "versions" | "changes";

interface WorkshopState {
  panel: PanelId;
  agentId: "paper-build" | "paper-plan";
  modelTier: ModelTier;
  template: TemplateReference | null;
  /** Null until it has been read. It holds the gates' verdict too. */
  inventory: WorkspaceInventory | null;
  versions: PaperVersion[];
  claims: Claim[];
  /** Why the workspace could not be read. */
  error: string | null;
  compiling: boolean;
  /** What went wrong in the user's last compile; a newer PDF ends it. */
  compileErrors: LatexDiagnostic[];
  /** The saved version that is shown in place of the working PDF. */
  shownVersion: PaperVersion | null;
}

const REFRESH_MS = 200;

export class Workshop {
  readonly store = createStore<WorkshopState>(() => ({
    panel: "materials",
    agentId: "paper-build",
    modelTier: "pro",
    template: null,
    inventory: null,
    versions: [],
    claims: [],
    error: null,
    compiling: false,
    compileErrors: [],
    shownVersion: null,
  }));
  readonly conversation: Conversation;
  readonly refreshSoon = debounce(() => this.refresh(), REFRESH_MS);
  readonly file = new OpenFile(() => this.dir, this.refreshSoon);
  readonly revisions = new RevisionQueue();
  private latestRefresh = 0;

  constructor(readonly project: ResearchProject) {
    this.conversation = new Conversation(project, {
      kind: "paper",
      sessionName: (number) => `${project.name} · 论文工坊${number > 1 ? ` #${number}` : ""}`,
      compactedNotice: "已压缩当前会话上下文，释放窗口空间",
      modelTier: () => this.store.getState().modelTier,
      prepareTurn: () => this.prepareTurn(),
    });
    void onAgentEvent((event) => this.mayChangeWorkspace(event) && this.refreshSoon());
    this.conversation.store.subscribe((now, before) => {
      if (now.workspaceDir !== before.workspaceDir || now.attaching !== before.attaching) void this.refresh();
    });
  }

  get dir() {
    return this.conversation.workspaceDir;
  }

  get mainFile() {
    return this.store.getState().inventory?.main_tex_rel_path ?? null;
  }

  async refresh() {
    if (!this.dir) return;
    const refresh = ++this.latestRefresh;
    try {
      const [inventory, versions, claims] = await Promise.all([
        listInventory(this.dir),
        listVersions(this.dir),
        readWorkspaceFile(this.dir, CLAIM_LEDGER).then(claimsOf, () => []),
        this.file.follow(),
      ]);
      if (refresh === this.latestRefresh) this.adopt(inventory, { versions, claims, error: null });
    } catch (error) {
      if (refresh === this.latestRefresh) this.store.setState({ error: errorText(error) });
    }
  }

  show(panel: PanelId) {
    this.store.setState({ panel });
  }

  relative(named: string): string {
    return locateFile(this.store.getState().inventory, named);
  }

  async openFile(named: string, line?: number) {
    await this.file.open(this.relative(named), line);
    this.show("files");
  }

  /** Asks for changes to the manuscript, which the planning agent would not make. */
  revise(request: string, images: string[] = []) {
    this.store.setState({ agentId: "paper-build" });
    return this.conversation.send(request, images);
  }

  /** The agent and TeX read the disk, so what is in the editor goes there first. */
  async flush() {
    if (await this.file.save()) return;
    this.show("files");
    throw new Error("编辑器中的修改尚未保存");
  }

  private adopt(inventory: WorkspaceInventory, rest: Partial<WorkshopState>) {
    const { inventory: before, panel } = this.store.getState();
    const hasNewPdf = before && inventory.compiled_pdf_modified_ms !== before.compiled_pdf_modified_ms;
    this.store.setState({ inventory, ...rest });
    // The first thing that a user waiting on the opening panel wants to see is the paper.
    if (hasNewPdf && inventory.compiled_pdf_path) {
      this.store.setState({ compileErrors: [], panel: panel === "materials" ? "pdf" : panel });
    }
  }

  private mayChangeWorkspace({ type, properties }: AgentEvent): boolean {
    const { transcripts } = this.conversation.mirror.store.getState();
    if (type === "file.edited" || type === "file.watcher.updated") return properties.file.startsWith(`${this.dir}/`);
    if (type === "session.idle") return properties.sessionID in transcripts;
    if (type !== "message.part.updated") return false;
    return properties.part.sessionID in transcripts && properties.part.state?.status === "completed";
  }

  private async prepareTurn(): Promise<TurnSetup> {
    await this.flush();
    const { agentId, template } = this.store.getState();
    const { projectId, name: projectName } = this.project;
    const chosen = taskPaperIds(projectId);
    const papers = usePapers.getState().papers.filter(({ id }) => chosen.includes(id));
    return { agentId, turnContext: turnContext({ projectId, projectName, mainFile: this.mainFile, papers, template }) };
  }
}

export const workshopOf = perProject((project) => new Workshop(project));

export const WorkshopContext = createContext<Workshop | null>(null);

export const useWorkshop = () => use(WorkshopContext)!;

export function useWorkshopState<Value>(select: (state: WorkshopState) => Value): Value {
  return useStore(useWorkshop().store, select);
}

/** For the panels, which are shown only once the workspace has been read. */
export const useInventory = () => useWorkshopState((state) => state.inventory!);
