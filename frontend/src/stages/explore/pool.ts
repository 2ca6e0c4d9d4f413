// The result pool: every paper that the agent's searches in a session have turned up, once.

import { resultOf, toolName } from "@/agent/model/tools";
import { isRecord } from "@/lib/values";
import type { MessagePart } from "@/native/agentRecords";
import type { NerithPaper, SourceStat } from "@/native/literature";

export interface PoolPaper extends NerithPaper {
  /** The links by which the agent may cite it. */
  links: string[];
}

/** A paper as the tools give it. The library's search leaves out what only the online services know. */
type Listed = NerithPaper & { abstract?: string; evidence_link?: string };

const PAPER_LISTS: Record<string, string> = {
  search_online_papers: "papers",
  snowball_graph: "papers",
  search_local_library: "matched_papers",
};
const LIBRARY_FIELDS = { source: "文献库", citation_count: 0, pdf_url: null, gbt7714: "" };

function listIn<Item>(call: MessagePart, key: string | undefined): Item[] {
  const list = key && resultOf(call)?.[key];
  return Array.isArray(list) ? (list.filter(isRecord) as Item[]) : [];
}

/** Services give one paper different ids, so any of these being equal makes two records the same paper. */
function identities({ id, doi, arxiv_id, title, year }: NerithPaper): string[] {
  const words = title.toLowerCase().replace(/[^\p{L}\p{N}]/gu, "");
  return [id, doi?.toLowerCase(), arxiv_id, words && `${words} ${year}`].filter((key) => !!key) as string[];
}

/** In the order of arrival. */
export function poolOf(calls: MessagePart[]): PoolPaper[] {
  const pool: PoolPaper[] = [];
  const byIdentity = new Map<string, PoolPaper>();
  for (const listed of calls.flatMap((call) => listIn<Listed>(call, PAPER_LISTS[toolName(call)]))) {
    const keys = identities(listed);
    let paper = keys.map((key) => byIdentity.get(key)).find(Boolean);
    if (!paper) pool.push((paper = { ...LIBRARY_FIELDS, ...listed, abstract_text: listed.abstract ?? "", links: [] }));
    if (listed.evidence_link) paper.links.push(listed.evidence_link);
    paper.is_retracted ||= listed.is_retracted;
    for (const key of keys) byIdentity.set(key, paper);
  }
  return pool;
}

/** The services that were asked and have never answered: their silence does not mean that there is nothing. */
export function silentSources(calls: MessagePart[]): string[] {
  const answered = new Map<string, boolean>();
  for (const { source, error } of calls.flatMap((call) => listIn<SourceStat>(call, "source_stats"))) {
    answered.set(source, answered.get(source) || !error);
  }
  return [...answered].flatMap(([source, ok]) => (ok ? [] : source));
}

export const POOL_ORDERS = {
  arrival: { label: "按发现顺序", compare: () => 0 },
  citations: { label: "按被引次数", compare: (a, b) => b.citation_count - a.citation_count },
  year: { label: "按发表年份", compare: (a, b) => (b.year ?? 0) - (a.year ?? 0) },
} satisfies Record<string, { label: string; compare: (a: PoolPaper, b: PoolPaper) => number }>;

export function filterPool(pool: PoolPaper[], query: string): PoolPaper[] {
  const words = query.toLowerCase().split(/\s+/);
  return pool.filter(({ title, authors, venue, year, abstract_text }) => {
    const searched = [title, ...authors, venue, year, abstract_text].join("\n").toLowerCase();
    return words.every((word) => searched.includes(word));
  });
}
