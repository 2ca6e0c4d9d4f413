// The library's three panes: where to look, the papers found there, and what is selected among them.

import {
  ChevronDown,
  Database,
  FileCode2,
  FileText,
  Globe,
  LibraryBig,
  PanelRight,
  Plus,
  Rows2,
  Rows4,
  SearchX,
} from "lucide-react";
import { memo, useMemo, useState } from "react";
import { reloadPapers, usePapers } from "@/app/state/papers";
import type { LibraryPaper } from "@/native/library";
import type { ResearchProject } from "@/native/projects";
import {
  Banner,
  Button,
  EmptyState,
  ErrorState,
  IconButton,
  LoadingState,
  Menu,
  SearchInput,
  SegmentedControl,
  SidePane,
  Toolbar,
} from "@/ui";
import { useCollections } from "../actions/collections";
import { importBibtexFiles, importPdfFiles } from "../actions/imports";
import { ADD_MENU } from "../actions/menus";
import { SelectionPanel } from "../details/SelectionPanel";
import { filterPapers, searchable, sortPapers } from "../model/papers";
import { setDensity, setView, showDialog, showScope, useView } from "../view";
import { FulltextHits } from "./FulltextHits";
import { PaperTable } from "./PaperTable";
import { Sidebar } from "./Sidebar";

const SEARCH_MODES = [
  { value: "records", label: "题录" },
  { value: "fulltext", label: "全文" },
] as const;

/** Each step is kept apart, so that a keystroke repeats only the last. */
function useListedPapers(project: ResearchProject) {
  const papers = usePapers((state) => state.papers);
  const { scope, sort, filter, query, searchIn } = useView();
  const collection = useCollections(({ collections }) =>
    scope.kind === "collection" ? collections.find(({ id }) => id === scope.id) : undefined,
  );
  const memberIds = scope.kind === "project" ? project.assignedPaperIds : collection?.paperIds;
  const words = searchIn === "records" ? query : "";

  const inScope = useMemo(() => {
    const members = new Set(memberIds);
    return memberIds ? papers.filter(({ id }) => members.has(id)) : papers;
  }, [papers, memberIds]);
  const sorted = useMemo(() => sortPapers(inScope, sort).map(searchable), [inScope, sort]);
  const listed = useMemo(() => filterPapers(sorted, filter, words), [sorted, filter, words]);
  return { inScope, listed };
}

export const Browser = memo(function Browser({ project }: { project: ResearchProject }) {
  const { inScope, listed } = useListedPapers(project);
  const { ids } = useView((view) => view.selection);
  // A selected paper that a filter hides is not acted on.
  const selected = useMemo(() => (ids.size > 0 ? listed.filter(({ id }) => ids.has(id)) : []), [listed, ids]);
  const [sidebarWidth, setSidebarWidth] = useState(208);
  const [detailsWidth, setDetailsWidth] = useState(340);
  const [detailsOpen, setDetailsOpen] = useState(true);

  return (
    <>
      <SidePane side="left" label="侧栏宽度" size={sidebarWidth} onResize={setSidebarWidth} min={208} max={360}>
        <Sidebar project={project} inScope={inScope} />
      </SidePane>
      <div className="@container flex min-w-0 flex-[1_0_420px] flex-col bg-surface">
        <BrowserToolbar detailsOpen={detailsOpen} onToggleDetails={() => setDetailsOpen(!detailsOpen)} />
        <Content {...{ project, inScope, listed, selected }} />
      </div>
      {detailsOpen && inScope.length > 0 && (
        <SidePane side="right" label="详情宽度" size={detailsWidth} onResize={setDetailsWidth} min={260} max={560}>
          <SelectionPanel papers={selected} project={project} />
        </SidePane>
      )}
    </>
  );
});

function BrowserToolbar({ detailsOpen, onToggleDetails }: { detailsOpen: boolean; onToggleDetails: () => void }) {
  const { query, searchIn, density } = useView();
  const compact = density === "compact";
  return (
    <Toolbar className="gap-1.5">
      <Menu items={ADD_MENU}>
        {/* A narrow table gives the room of the icon to the search field, so that its placeholder fits. */}
        <Button variant="primary" icon={Plus} className="@max-lg:[&>.lucide-plus]:hidden">
          添加
          <ChevronDown className="-mr-1 size-3.5 opacity-70" />
        </Button>
      </Menu>
      <SearchInput
        aria-label="搜索文献"
        placeholder={searchIn === "records" ? "标题、作者、DOI、标签" : "已索引的 PDF 正文"}
        className="max-w-96"
        value={query}
        onChange={(query) => setView({ query })}
      />
      <SegmentedControl
        label="搜索范围"
        options={SEARCH_MODES}
        value={searchIn}
        onChange={(searchIn) => setView({ searchIn })}
      />
      <div className="ml-auto flex">
        <IconButton
          icon={compact ? Rows2 : Rows4}
          label={compact ? "切换为舒适行距" : "切换为紧凑行距"}
          onClick={() => setDensity(compact ? "comfortable" : "compact")}
        />
        <IconButton icon={PanelRight} label={detailsOpen ? "隐藏详情" : "显示详情"} onClick={onToggleDetails} />
      </div>
    </Toolbar>
  );
}

interface ContentProps {
  project: ResearchProject;
  inScope: LibraryPaper[];
  listed: LibraryPaper[];
  selected: LibraryPaper[];
}

function Content({ project, inScope, listed, selected }: ContentProps) {
  const { papers, loaded, error } = usePapers();
  const { query, searchIn } = useView();
  if (!loaded) return <LoadingState label="正在读取文献库…" />;
  if (error && papers.length === 0) return <ErrorState title="无法读取文献库" message={error} onRetry={reloadPapers} />;
  if (papers.length === 0) return <EmptyLibrary />;
  if (inScope.length === 0) return <EmptyScope />;
  if (listed.length === 0) return <NoMatch />;
  if (searchIn === "fulltext" && query.trim()) {
    return <FulltextHits query={query.trim()} papers={listed} wholeLibrary={listed.length === papers.length} />;
  }
  return (
    <>
      {error && (
        <Banner tone="danger" flush>
          刷新文献库失败: {error}
        </Banner>
      )}
      <PaperTable papers={listed} selected={selected} project={project} />
    </>
  );
}

function EmptyLibrary() {
  return (
    <EmptyState
      large
      icon={LibraryBig}
      tone="accent"
      title="从第一篇文献开始"
      description="导入的 PDF 会自动建立页级索引，之后即可全文检索、批注与精读问答。也可以从 BibTeX、EndNote 或 Zotero 迁入已有的文献库。"
    >
      <Button variant="primary" icon={FileText} onClick={importPdfFiles}>
        导入 PDF
      </Button>
      <Button icon={FileCode2} onClick={importBibtexFiles}>
        导入 BibTeX
      </Button>
      <Button icon={Database} onClick={() => showDialog({ kind: "zotero" })}>
        从 Zotero 同步
      </Button>
      <Button icon={Globe} onClick={() => showDialog({ kind: "onlineSearch" })}>
        在线检索
      </Button>
    </EmptyState>
  );
}

function EmptyScope() {
  const place = useView(({ scope }) => (scope.kind === "project" ? "当前课题" : "这个分组"));
  return (
    <EmptyState
      icon={LibraryBig}
      title={`${place}还没有文献`}
      description={`把文献从“全部文献”拖到左侧，或在这里直接添加，它们就会归入${place}。`}
    >
      <Button onClick={() => showScope({ kind: "all" })}>查看全部文献</Button>
    </EmptyState>
  );
}

function NoMatch() {
  const searching = useView(({ query, searchIn }) => searchIn === "records" && query.trim() !== "");
  return (
    <EmptyState icon={SearchX} title="没有符合条件的文献">
      <Button onClick={() => setView({ query: "", filter: "all" })}>清除筛选</Button>
      {searching && <Button onClick={() => setView({ searchIn: "fulltext" })}>在全文中搜索</Button>}
    </EmptyState>
  );
}
