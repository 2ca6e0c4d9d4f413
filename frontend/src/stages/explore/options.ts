// The search options, and those of them that the search tools enforce whatever the agent asks for.

import type { ExploreFilters } from "@/native/agent";

export const DISCIPLINES = {
  general: { label: "不限学科", sources: [] },
  cs: { label: "计算机与人工智能", sources: ["openalex", "semantic_scholar", "arxiv", "dblp"] },
  biomed: { label: "生物与医学", sources: ["pubmed", "europepmc", "openalex", "semantic_scholar"] },
  physics: { label: "物理与天文", sources: ["inspirehep", "arxiv", "openalex"] },
};

export interface SearchOptions {
  /** Deep research plans, searches in rounds and reads; a quick answer does a search or two. */
  mode: "deep" | "quick";
  discipline: keyof typeof DISCIPLINES;
  preprints: "any" | "exclude" | "prefer";
  preferReviews: boolean;
  onlyOpenAccess: boolean;
  bilingual: boolean;
  /** As typed; anything but four digits sets no bound. */
  yearFrom: string;
  yearTo: string;
}

export const DEFAULT_OPTIONS: SearchOptions = {
  mode: "deep",
  discipline: "general",
  preprints: "any",
  preferReviews: false,
  onlyOpenAccess: false,
  bilingual: false,
  yearFrom: "",
  yearTo: "",
};

export const yearOf = (typed: string) => (/^\d{4}$/.test(typed) ? Number(typed) : null);

export function countChangedOptions({ mode: _mode, ...options }: SearchOptions): number {
  return Object.entries(options).filter(([key, value]) => DEFAULT_OPTIONS[key as keyof SearchOptions] !== value).length;
}

export function filtersOf(options: SearchOptions, projectId: string): ExploreFilters {
  return {
    projectId,
    yearFrom: yearOf(options.yearFrom),
    yearTo: yearOf(options.yearTo),
    onlyOaPdf: options.onlyOpenAccess,
    excludePreprints: options.preprints === "exclude",
    sources: DISCIPLINES[options.discipline].sources,
  };
}
