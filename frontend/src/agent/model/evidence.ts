// The passages behind the agent's citations. The research tools give each passage a link, which the agent quotes.

import { isFiniteNumber, isRecord } from "@/lib/values";
import type { MessagePart } from "@/native/agentRecords";
import { text } from "@/storage/stored";
import { resultOf, toolName, type ToolResult } from "./tools";

export interface Evidence {
  title: string;
  quote: string;
  page?: number;
  /** Set when the paper is in the library. */
  paperId?: string;
  /** Its address on the web; may be empty. */
  url: string;
}

export function webAddress({ doi, arxiv_id, url }: { doi?: unknown; arxiv_id?: unknown; url?: unknown }): string {
  if (text(doi)) return `https://doi.org/${doi}`;
  if (text(arxiv_id)) return `https://arxiv.org/abs/${arxiv_id}`;
  return /^https?:\/\//i.test(text(url)) ? text(url) : "";
}

/** An excerpt takes what it does not say about its paper from the result that it is a part of. */
function evidenceOf(entry: ToolResult, result: ToolResult, isLocal: boolean): Evidence {
  const paper = { ...result, ...entry };
  return {
    title: text(paper.paper_title) || text(paper.title),
    quote: text(entry.excerpt) || text(entry.text) || text(entry.abstract),
    page: isFiniteNumber(entry.page) ? entry.page : undefined,
    paperId: text(paper.paper_id) || (isLocal && text(entry.id)) || undefined,
    url: webAddress(paper),
  };
}

/** Null for a link that no tool has given: the agent made it up. */
export function findEvidence(calls: MessagePart[], link: string): Evidence | null {
  for (const call of calls) {
    const result = call.state?.output?.includes(link) ? resultOf(call) : null;
    const entries = Object.values(result ?? {}).flatMap((value) => (Array.isArray(value) ? value : []));
    const entry = entries.filter(isRecord).find(({ evidence_link }) => evidence_link === link);
    if (result && entry) return evidenceOf(entry, result, toolName(call) === "search_local_library");
  }
  return null;
}
