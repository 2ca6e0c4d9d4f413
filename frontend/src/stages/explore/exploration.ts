// The exploring of one project: its conversation, its search options, and what can be done with the papers found.

import { createContext, use } from "react";
import { createStore } from "zustand";
import { Conversation, perProject } from "@/agent/conversation";
import { sendPapersToSlides, sendPapersToWorkshop } from "@/app/state/handoffs";
import { findInLibrary, putPapers, usePapers } from "@/app/state/papers";
import { assignProjectPapers } from "@/app/state/projects";
import { isoDay } from "@/lib/dates";
import type { MessagePart } from "@/native/agentRecords";
import { paperInputFromSearch, upsertPaper } from "@/native/library";
import type { NerithPaper } from "@/native/literature";
import { saveAs } from "@/native/plugins";
import type { ResearchProject } from "@/native/projects";
import { attempt, toast } from "@/ui";
import { DEFAULT_OPTIONS, filtersOf } from "./options";
import { PLAN_RULE, snowballRequest, turnContext } from "./prompts";
import { reportOf } from "./report";

/** A paper that the library knows is not stored again, which would replace the user's tags and edits. */
async function storeInLibrary(papers: NerithPaper[]): Promise<string[]> {
  const ids: string[] = [];
  for (const found of papers) {
    const paper = findInLibrary(usePapers.getState().papers, found) ?? (await upsertPaper(paperInputFromSearch(found)));
    putPapers([paper]);
    ids.push(paper.id);
  }
  return ids;
}

export class Exploration {
  readonly options = createStore(() => DEFAULT_OPTIONS);
  readonly conversation: Conversation;

  constructor(readonly project: ResearchProject) {
    this.conversation = new Conversation(project, {
      kind: "explore",
      sessionName: (number) => (number === 1 ? `探索 · ${project.name}` : `探索课题 #${number}`),
      compactedNotice: "已压缩当前探索会话上下文，释放窗口空间",
      modelTier: () => (this.options.getState().mode === "deep" ? "pro" : "fast"),
      prepareTurn: () => {
        const options = this.options.getState();
        const deep = options.mode === "deep";
        return {
          agentId: deep ? "lit-researcher" : "lit-assistant",
          system: deep ? PLAN_RULE : null,
          turnContext: turnContext(project, options),
          exploreFilters: filtersOf(options, project.projectId),
        };
      },
    });
  }

  addToLibrary(papers: NerithPaper[]) {
    return attempt("加入文献库失败", async () => {
      await storeInLibrary(papers);
      toast.success(`已将 ${papers.length} 篇文献加入文献库`);
    });
  }

  addToProject(papers: NerithPaper[]) {
    return attempt("加入项目失败", async () => {
      await this.storeInProject(papers);
      toast.success(`已将 ${papers.length} 篇文献加入「${this.project.name}」`);
    });
  }

  sendToWorkshop(papers: NerithPaper[]) {
    return attempt("发送失败", async () => sendPapersToWorkshop(await this.storeInProject(papers)));
  }

  sendToSlides(papers: NerithPaper[]) {
    return attempt("发送失败", async () => sendPapersToSlides(await this.storeInProject(papers)));
  }

  async snowball(positive: NerithPaper[], negative: NerithPaper[]) {
    if (positive.length === 0) toast.info("请至少选择 1 篇正种子文献后再追踪引文");
    else await this.conversation.send(snowballRequest(positive, negative));
  }

  exportReport(calls: MessagePart[]) {
    const name = `${this.project.name}-调研报告-${isoDay(new Date())}`;
    const report = reportOf(name, this.conversation.transcript?.messages ?? [], calls);
    return attempt("导出失败", async () => {
      const path = await saveAs("导出调研报告", `${name}.md`, report);
      if (path) toast.success(`已导出至 ${path}`);
    });
  }

  private async storeInProject(papers: NerithPaper[]): Promise<string[]> {
    const ids = await storeInLibrary(papers);
    await assignProjectPapers(this.project.projectId, ids, true);
    return ids;
  }
}

export const explorationOf = perProject((project) => new Exploration(project));

export const ExplorationContext = createContext<Exploration | null>(null);

export const useExploration = () => use(ExplorationContext)!;
