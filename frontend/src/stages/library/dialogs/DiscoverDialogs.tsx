// Finding papers online, by keywords or along citations, and adding them to the library.

import { Check, Globe, Plus, SearchX } from "lucide-react";
import { Fragment, useCallback, useMemo, useState, type ReactNode } from "react";
import { findInLibrary, usePapers } from "@/app/state/papers";
import { byline } from "@/lib/byline";
import { useLoad, type Loaded } from "@/lib/useLoad";
import type { LibraryPaper } from "@/native/library";
import { searchPapers, snowball, type NerithPaper, type SearchResult } from "@/native/literature";
import { Badge, Banner, Button, Checkbox, Dialog, EmptyState, ErrorState, Input, LoadingState } from "@/ui";
import { addFoundPapers } from "../actions/imports";
import { hideDialog } from "../view";

const BODY = "flex h-120 flex-col";

export function OnlineSearchDialog() {
  const [form, setForm] = useState({ query: "", yearFrom: "", yearTo: "", onlyOaPdf: false });
  const [asked, setAsked] = useState<typeof form | null>(null);
  const search = useMemo(() => {
    if (!asked) return null;
    const years = { yearFrom: Number(asked.yearFrom) || null, yearTo: Number(asked.yearTo) || null };
    return () => searchPapers(asked.query.trim(), { ...years, onlyOaPdf: asked.onlyOaPdf });
  }, [asked]);
  const results = useLoad(search);

  const yearField = (field: "yearFrom" | "yearTo", label: string) => (
    <Input
      aria-label={label}
      placeholder={label}
      inputMode="numeric"
      maxLength={4}
      className="w-18 shrink-0"
      value={form[field]}
      onChange={(event) => setForm({ ...form, [field]: event.target.value.replace(/\D/g, "") })}
    />
  );
  return (
    <Dialog
      title="在线检索"
      size="lg"
      bodyClassName={BODY}
      onClose={hideDialog}
      onSubmit={() => setAsked({ ...form })}
      footer={<Footer results={results.value} />}
    >
      <div className="flex items-center gap-2 border-b px-5 pt-1 pb-3">
        <Input
          aria-label="关键词"
          placeholder="关键词、标题或作者"
          value={form.query}
          onChange={(event) => setForm({ ...form, query: event.target.value })}
        />
        {yearField("yearFrom", "起始年")}
        {yearField("yearTo", "截止年")}
        <Checkbox
          label="仅开放获取"
          className="shrink-0"
          checked={form.onlyOaPdf}
          onChange={(onlyOaPdf) => setForm({ ...form, onlyOaPdf })}
        />
        <Button type="submit" variant="primary" className="h-8!" busy={results.loading} disabled={!form.query.trim()}>
          检索
        </Button>
      </div>
      {asked ? (
        <Results results={results} nothing="没有找到相关文献，请换一组关键词" />
      ) : (
        <EmptyState icon={Globe} title="同时检索多个文献服务" description="结果会合并去重，英文关键词的覆盖面最广。" />
      )}
    </Dialog>
  );
}

export function SnowballDialog({ papers }: { papers: LibraryPaper[] }) {
  const follow = useCallback(() => {
    const seeds = papers.map(({ title, doi, arxiv_id }) => ({ title, doi, arxiv_id }));
    return snowball(seeds, { limit: 14 });
  }, [papers]);
  const results = useLoad(follow);
  return (
    <Dialog
      title="追踪引文"
      description={papers.length === 1 ? papers[0]!.title : `以所选的 ${papers.length} 篇文献为种子`}
      size="lg"
      bodyClassName={`${BODY} border-t`}
      onClose={hideDialog}
      footer={<Footer results={results.value} />}
    >
      <Results results={results} nothing="没有找到与之有引用关系的文献，或暂时连不上引文服务" />
    </Dialog>
  );
}

/** When no service answered, other keywords would not help: the user can only try again. */
function NoPapers({ nothing, unreached, onRetry }: { nothing: string; unreached: boolean; onRetry: () => void }) {
  if (!unreached) return <EmptyState icon={SearchX} title={nothing} />;
  return <ErrorState title="没有连上任何文献服务" message="请检查网络或代理设置后重试。" onRetry={onRetry} />;
}

function useMissing(found: NerithPaper[] | undefined): NerithPaper[] {
  const library = usePapers((state) => state.papers);
  return useMemo(() => found?.filter((paper) => !findInLibrary(library, paper)) ?? [], [library, found]);
}

/** Stays busy until its papers are stored, so that they cannot be sent twice. */
function AddButton({ papers, size, children }: { papers: NerithPaper[]; size?: "sm"; children: ReactNode }) {
  const [busy, setBusy] = useState(false);
  async function add() {
    setBusy(true);
    await addFoundPapers(papers);
    setBusy(false);
  }
  return (
    <Button size={size} icon={Plus} busy={busy} disabled={papers.length === 0} onClick={add}>
      {children}
    </Button>
  );
}

function Footer({ results }: { results: SearchResult | undefined }) {
  const missing = useMissing(results?.papers);
  return (
    <>
      {results && <span className="mr-auto text-xs text-faint">找到 {results.papers.length} 篇</span>}
      <AddButton papers={missing}>全部加入文献库</AddButton>
      <Button onClick={hideDialog}>完成</Button>
    </>
  );
}

function Results({ results: { value, error, retry }, nothing }: { results: Loaded<SearchResult>; nothing: string }) {
  const missing = useMissing(value?.papers);
  if (error) return <ErrorState title="检索失败" message={error} onRetry={retry} />;
  if (!value) return <LoadingState label="正在查询各文献服务…" />;
  const failed = value.source_stats.filter((stat) => stat.error);
  return (
    <div className="flex min-h-0 flex-1 flex-col overflow-y-auto">
      {failed.length > 0 && (
        <Banner tone="warning" flush className="px-5!">
          以下来源未能返回结果：
          {failed.map(({ source, error }, index) => (
            <Fragment key={source}>
              {index > 0 && "、"}
              <span title={error ?? undefined} className="underline decoration-dotted underline-offset-2">
                {source}
              </span>
            </Fragment>
          ))}
        </Banner>
      )}
      {value.papers.length === 0 && (
        <NoPapers
          nothing={nothing}
          unreached={failed.length > 0 && failed.length === value.source_stats.length}
          onRetry={retry}
        />
      )}
      <ul aria-label="检索结果" className="divide-y">
        {value.papers.map((paper) => (
          <FoundPaper key={paper.id} paper={paper} known={!missing.includes(paper)} />
        ))}
      </ul>
    </div>
  );
}

function FoundPaper({ paper, known }: { paper: NerithPaper; known: boolean }) {
  return (
    <li className="flex items-start gap-4 px-5 py-3">
      <div className="min-w-0 flex-1 space-y-1">
        <p className="font-medium wrap-anywhere">{paper.title}</p>
        <p className="truncate text-xs text-muted">{byline(paper)}</p>
        {paper.abstract_text && <p className="line-clamp-2 text-xs text-faint">{paper.abstract_text}</p>}
        <div className="flex flex-wrap gap-1">
          {paper.is_retracted && <Badge tone="danger">已撤稿</Badge>}
          {paper.relation && <Badge tone="accent">{paper.relation}</Badge>}
          {paper.pdf_url && <Badge tone="success">开放获取</Badge>}
          {paper.citation_count > 0 && <Badge>被引 {paper.citation_count}</Badge>}
          <Badge>{paper.source}</Badge>
        </div>
      </div>
      {known ? (
        <Badge tone="success" icon={Check}>
          已在库中
        </Badge>
      ) : (
        <AddButton papers={[paper]} size="sm">
          加入
        </AddButton>
      )}
    </li>
  );
}
