// A session as a Markdown report that stands on its own: questions, answers, searches and the papers found.

import { findEvidence, webAddress } from "@/agent/model/evidence";
import { isCompaction, spokenText, turnsOf, type Turn } from "@/agent/model/messages";
import { toolName } from "@/agent/model/tools";
import { byline } from "@/lib/byline";
import { unique } from "@/lib/values";
import type { AgentMessage, MessagePart } from "@/native/agentRecords";
import { text } from "@/storage/stored";
import { splitPlan } from "./plan";
import { poolOf, type PoolPaper } from "./pool";

const CITATION = /\[([^\]]*)\]\((#nerith-evidence-\w+)\)/g;

/** A citation's link means nothing outside the application, so it becomes the paper's address. */
function withWebLinks(answer: string, calls: MessagePart[]): string {
  return answer.replace(CITATION, (_, label: string, link: string) => {
    const evidence = findEvidence(calls, link);
    return evidence?.url ? `[${label}](${evidence.url})` : `（${label}${evidence ? "" : "，出处待核实"}）`;
  });
}

function turnSection({ request, replies }: Turn, calls: MessagePart[]): string[] {
  const answers = replies.map((reply) => {
    const { before, plan, after } = splitPlan(spokenText(reply));
    return [before, typeof plan === "object" ? `调研范围：${plan.scope}` : "", after].join("\n").trim();
  });
  return [spokenText(request).replace(/^(?=.)/gm, "> "), ...answers.map((answer) => withWebLinks(answer, calls))];
}

function reference(paper: PoolPaper, index: number): string {
  const pieces = [`**${paper.title}**`, byline(paper), webAddress(paper), paper.is_retracted && "（已撤稿）"];
  return `${index + 1}. ${pieces.filter(Boolean).join(" ")}`;
}

export function reportOf(title: string, messages: AgentMessage[], calls: MessagePart[]): string {
  const searches = calls.filter((call) => toolName(call) === "search_online_papers");
  const queries = unique(searches.map(({ state }) => `- ${text(state?.input?.query)}`));
  const papers = poolOf(calls).map(reference);
  const turns = turnsOf(messages).filter(({ request }) => !isCompaction(request));
  const blocks = [
    `# ${title}`,
    ...turns.flatMap((turn) => turnSection(turn, calls)),
    queries.length > 0 && `## 检索式\n\n${queries.join("\n")}`,
    papers.length > 0 && `## 候选文献（${papers.length} 篇）\n\n${papers.join("\n")}`,
  ];
  return `${blocks.filter(Boolean).join("\n\n")}\n`;
}
