import { FileSearch } from "lucide-react";
import { useEffect, useMemo, useState } from "react";
import { byline } from "@/lib/byline";
import { useLoad } from "@/lib/useLoad";
import { searchChunks, type ChunkHit, type LibraryPaper } from "@/native/library";
import { Badge, Button, EmptyState, ErrorState, LoadingState } from "@/ui";
import { indexPapers } from "../actions/fulltext";
import { idsOf } from "../actions/papers";
import { FILTERS } from "../model/papers";
import { isRealHit, snippetOf } from "../model/snippets";
import { openReader } from "../view";

const TYPING_PAUSE_MS = 200;
const MAX_HITS = 24;

function useSettled(text: string): string {
  const [settled, setSettled] = useState(text);
  useEffect(() => {
    const timer = setTimeout(setSettled, TYPING_PAUSE_MS, text);
    return () => clearTimeout(timer);
  }, [text]);
  return settled;
}

interface FulltextHitsProps {
  query: string;
  papers: LibraryPaper[];
  wholeLibrary: boolean;
}

/** The pages of `papers` that hold the query. */
export function FulltextHits({ query: typed, papers, wholeLibrary }: FulltextHitsProps) {
  const query = useSettled(typed);
  const search = useMemo(() => {
    const paperIds = wholeLibrary ? null : idsOf(papers.filter(FILTERS.indexed.accepts));
    return async () => (await searchChunks(query, { paperIds, topK: MAX_HITS })).filter(isRealHit);
  }, [query, papers, wholeLibrary]);
  const { value: hits, error, retry } = useLoad(search);

  if (error) return <ErrorState title="全文检索失败" message={error} onRetry={retry} />;
  if (!hits) return <LoadingState label="正在检索全文…" />;
  if (hits.length === 0) return <NoHits unindexed={papers.filter(FILTERS.unindexed.accepts)} />;
  return (
    <ul aria-label="全文检索结果" className="min-h-0 flex-1 overflow-y-auto">
      {hits.map((hit) => (
        <Hit key={hit.chunk_id} hit={hit} query={query} />
      ))}
      {hits.length === MAX_HITS && <li className="p-3 text-center text-xs text-faint">仅显示最相关的 {MAX_HITS} 处</li>}
    </ul>
  );
}

function Hit({ hit, query }: { hit: ChunkHit; query: string }) {
  const { parts, quote } = snippetOf(hit.snippet, query);
  return (
    <li className="border-b border-line/60">
      <button
        type="button"
        className="block w-full px-4 py-2.5 text-left -outline-offset-2 hover:bg-hover"
        onClick={() => openReader(hit.paper_id, { page: hit.page_num, quote })}
      >
        <span className="flex items-center gap-2">
          <span className="truncate font-medium">{hit.paper_title}</span>
          <Badge tone="accent">第 {hit.page_num} 页</Badge>
          <span className="ml-auto max-w-1/3 shrink-0 truncate text-xs text-faint">
            {byline({ ...hit, venue: "" })}
          </span>
        </span>
        <span className="mt-1 line-clamp-3 text-xs leading-5 text-muted">
          {parts.map((part, index) => (index % 2 === 1 ? <mark key={index}>{part}</mark> : part))}
        </span>
      </button>
    </li>
  );
}

function NoHits({ unindexed }: { unindexed: LibraryPaper[] }) {
  return (
    <EmptyState icon={FileSearch} title="全文中没有找到" description="全文检索只覆盖已建立页级索引的 PDF。">
      {unindexed.length > 0 && (
        <Button onClick={() => indexPapers(unindexed)}>为 {unindexed.length} 篇待索引的 PDF 建立索引</Button>
      )}
    </EmptyState>
  );
}
