// A stage's conversation with the agent in one project: which session is open, the message being written, and all that
// the user can do. It outlives the views that show it, so a turn goes on while another stage or project is showing.

import { createStore } from "zustand";
import { errorText } from "@/lib/errors";
import { createQueue } from "@/lib/queue";
import * as agent from "@/native/agent";
import type { AgentMessage, AgentSession, PermissionRequest } from "@/native/agentRecords";
import type { ModelTier } from "@/native/chat";
import type { ResearchProject } from "@/native/projects";
import { ensureProjectWorkspace } from "@/native/workspace";
import { attempt, toast } from "@/ui";
import {
  copyIntoWorkspace,
  splitAttachments,
  withAttachments,
  type Attachment,
  type Upload,
  type UploadLimits,
} from "./attachments";
import { imagesOf, lastRequest, spokenText } from "./model/messages";
import { sessionTag, type SessionKind } from "./model/titles";
import { startAgent } from "./runtime";
import { isRunning, SessionMirror } from "./sessions";

export type TurnSetup = Omit<agent.AgentPrompt, "text" | "images" | "modelTier">;

/** What makes a conversation a certain stage's. */
export interface ConversationProfile {
  kind: SessionKind;
  /** The name of the project's session of this number, counted from 1. */
  sessionName: (number: number) => string;
  compactedNotice: string;
  modelTier: () => ModelTier;
  /** Runs before each turn. What it throws keeps the message from being sent. */
  prepareTurn: () => TurnSetup | Promise<TurnSetup>;
  /** Whether the session gets the research tools; a slide session works on its files alone. */
  researchTools?: boolean;
  uploadLimits?: UploadLimits;
}

interface ConversationState {
  /** Empty until the project's folder is there. */
  workspaceDir: string;
  connection: "closed" | "opening" | "open";
  /** Why the folder or the agent could not be opened. */
  trouble: string | null;
  sessionId: string | null;
  draft: string;
  attachments: Attachment[];
  attaching: boolean;
  compacting: boolean;
}

const MAX_IMAGES = 4;

export class Conversation {
  readonly store = createStore<ConversationState>(() => ({
    workspaceDir: "",
    connection: "closed",
    trouble: null,
    sessionId: null,
    draft: "",
    attachments: [],
    attaching: false,
    compacting: false,
  }));
  readonly mirror: SessionMirror;
  private readonly tag: string;
  private connecting: Promise<void> | null = null;
  private readonly copying = createQueue();

  constructor(
    readonly project: ResearchProject,
    readonly profile: ConversationProfile,
  ) {
    this.tag = sessionTag(profile.kind, project.projectId);
    this.mirror = new SessionMirror(this.tag);
  }

  get workspaceDir() {
    return this.store.getState().workspaceDir;
  }

  get transcript() {
    return this.mirror.store.getState().transcripts[this.store.getState().sessionId ?? ""];
  }

  /** Makes the project's folder the one that the core works in and, `withAgent`, opens a session there. */
  async open(withAgent: boolean) {
    try {
      const { workspace_dir } = await ensureProjectWorkspace(this.project);
      this.store.setState({ workspaceDir: workspace_dir, trouble: null });
      if (withAgent) await this.connect();
    } catch (error) {
      this.store.setState({ trouble: errorText(error) });
    }
  }

  private connect(): Promise<void> {
    return (this.connecting ??= this.openSession().finally(() => (this.connecting = null)));
  }

  private async openSession() {
    if (this.store.getState().connection === "closed") this.store.setState({ connection: "opening" });
    try {
      await startAgent();
      await this.mirror.connect(this.workspaceDir);
      const sessionId = this.store.getState().sessionId ?? this.sessions[0]?.id ?? (await this.createSession()).id;
      this.store.setState({ sessionId });
      await this.mirror.read(sessionId);
      this.store.setState({ connection: "open" });
    } catch (error) {
      this.store.setState({ connection: "closed" });
      throw error;
    }
  }

  // Sessions

  private get sessions() {
    return this.mirror.store.getState().sessions;
  }

  private async createSession(): Promise<AgentSession> {
    const title = this.tag + this.profile.sessionName(this.sessions.length + 1);
    const session = await agent.createSession(this.workspaceDir, title, this.profile.researchTools ?? true);
    this.mirror.add(session);
    return session;
  }

  private async show(sessionId: string) {
    await this.mirror.read(sessionId);
    this.store.setState({ sessionId });
  }

  switchTo(sessionId: string) {
    return attempt("打开会话失败", () => this.show(sessionId));
  }

  startSession() {
    return attempt("新建会话失败", async () => this.show((await this.createSession()).id));
  }

  deleteSession(sessionId: string) {
    return attempt("删除会话失败", async () => {
      if (isRunning(this.transcript)) await agent.abortSession(this.workspaceDir, sessionId);
      await agent.deleteSession(this.workspaceDir, sessionId);
      const next = this.sessions.find(({ id }) => id !== sessionId) ?? (await this.createSession());
      await this.show(next.id);
      this.mirror.forget(sessionId);
    });
  }

  /** Goes on in a new session that ends before `request`. To `edit` it, the request comes back as the draft. */
  continueBefore(request: AgentMessage, edit: boolean) {
    return attempt("创建会话分支失败", async () => {
      const { sessionID, id } = request.info;
      const title = `${this.tag}${edit ? "修改后继续" : "撤回后继续"} · ${this.sessions.length + 1}`;
      const session = await agent.forkSession(this.workspaceDir, sessionID, id, title);
      this.mirror.add(session);
      await this.show(session.id);
      if (!edit) return;
      const { words, paths } = splitAttachments(spokenText(request));
      this.store.setState({ draft: words, attachments: paths.map((path) => ({ path })) });
    });
  }

  // Turns

  /** Gives whether the agent took the message. */
  async send(text: string, images: string[] = []): Promise<boolean> {
    await this.connecting?.catch(() => {});
    const { sessionId } = this.store.getState();
    if (!sessionId || isRunning(this.transcript)) {
      toast.info(sessionId ? "请等待本轮结束，或先停止它" : "智能体尚未就绪");
      return false;
    }
    this.mirror.expectTurn(sessionId);
    const sent = await attempt("发送失败", async () => {
      const message = { text, images: images.slice(0, MAX_IMAGES), modelTier: this.profile.modelTier() };
      await agent.sendPrompt(this.workspaceDir, sessionId, { ...(await this.profile.prepareTurn()), ...message });
    });
    if (!sent) this.mirror.endTurn(sessionId);
    return sent;
  }

  /** A draft that could not be sent comes back, in front of what has been typed since. */
  async sendDraft() {
    const { draft, attachments } = this.store.getState();
    this.store.setState({ draft: "", attachments: [] });
    const images = attachments.flatMap(({ image }) => image ?? []);
    if (await this.send(withAttachments(draft.trim(), attachments), images)) return;
    this.store.setState((now) => ({ draft: draft + now.draft, attachments: [...attachments, ...now.attachments] }));
  }

  async retry() {
    const request = lastRequest(this.transcript?.messages ?? []);
    if (request) await this.send(spokenText(request), imagesOf(request));
  }

  async stop() {
    const { sessionId } = this.store.getState();
    if (!sessionId) return;
    const stopped = await attempt("停止失败", () => agent.abortSession(this.workspaceDir, sessionId));
    if (stopped) this.mirror.stopExpecting(sessionId);
  }

  async compact() {
    const { sessionId } = this.store.getState();
    if (!sessionId) return;
    this.store.setState({ compacting: true });
    await attempt("压缩失败", async () => {
      await agent.compactSession(this.workspaceDir, sessionId, this.profile.modelTier());
      await this.mirror.read(sessionId);
      const summary = this.mirror.store.getState().transcripts[sessionId]?.messages.at(-1)?.info;
      if (summary?.summary !== true || summary.error) throw new Error("模型没有返回摘要");
      toast.success(this.profile.compactedNotice);
    });
    this.store.setState({ compacting: false });
  }

  replyPermission({ id, sessionID }: PermissionRequest, response: agent.PermissionResponse) {
    return attempt("提交失败", async () => {
      await agent.replyPermission(this.workspaceDir, sessionID, id, response);
      this.mirror.settle(id);
    });
  }

  answerQuestion(requestId: string, answers: string[][] | null) {
    return attempt("提交失败", async () => {
      await agent.answerQuestion(this.workspaceDir, requestId, answers);
      this.mirror.settle(requestId);
    });
  }

  /** Copies go one at a time, so that two files of the same name do not both take the same free place. */
  async attach(choose: () => Upload[] | Promise<Upload[]>) {
    await attempt("添加附件失败", async () => {
      const uploads = await choose();
      await this.copying(async () => {
        for (const upload of uploads) {
          this.store.setState({ attaching: true });
          const attachment = await copyIntoWorkspace(this.workspaceDir, upload, this.profile.uploadLimits);
          this.store.setState(({ attachments }) => ({ attachments: [...attachments, attachment] }));
        }
      });
    });
    this.store.setState({ attaching: false });
  }
}

/** Gives a function that keeps one value for each project and folder, for as long as the page lives. */
export function perProject<Value>(make: (project: ResearchProject) => Value) {
  const made = new Map<string, Value>();
  return (project: ResearchProject): Value => {
    const key = `${project.projectId}\n${project.workspaceDir}`;
    if (!made.has(key)) made.set(key, make(project));
    return made.get(key)!;
  };
}
