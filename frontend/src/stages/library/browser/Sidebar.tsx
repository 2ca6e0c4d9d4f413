import {
  Ellipsis,
  FileClock,
  FileQuestion,
  FileSearch,
  FileText,
  Folder,
  FolderPlus,
  Layers,
  LibraryBig,
  NotebookPen,
  Pencil,
  Plus,
  Target,
  Trash2,
  type LucideIcon,
} from "lucide-react";
import { memo, useMemo } from "react";
import { usePapers, usePapersById } from "@/app/state/papers";
import type { LibraryPaper } from "@/native/library";
import type { ResearchProject } from "@/native/projects";
import { ContextMenu, IconButton, Menu, NavItem, SectionLabel, type MenuEntry } from "@/ui";
import {
  askAndCreateCollection,
  askAndRenameCollection,
  assignCollection,
  confirmAndDeleteCollection,
  useCollections,
} from "../actions/collections";
import { assignToProject } from "../actions/papers";
import { collectionTree, FILTERS, type CollectionRow, type FilterId } from "../model/papers";
import { setView, showScope, useView } from "../view";
import { usePaperDrop } from "./drag";

const FILTER_ICONS: Record<FilterId, LucideIcon> = {
  all: Layers,
  pdf: FileText,
  indexed: FileSearch,
  recordOnly: FileQuestion,
  unindexed: FileClock,
  notes: NotebookPen,
};
const FILTER_IDS = Object.keys(FILTERS) as FilterId[];

export const Sidebar = memo(function Sidebar(props: { project: ResearchProject; inScope: LibraryPaper[] }) {
  const scope = useView((view) => view.scope);
  const total = usePapers(({ papers }) => papers.length);
  const inProject = usePapersById(props.project.assignedPaperIds).length;
  const collections = useCollections((state) => state.collections);
  const projectDrop = usePaperDrop((ids) => assignToProject(ids, true));
  return (
    <nav aria-label="文献库导航" className="flex min-h-0 flex-1 flex-col gap-px overflow-x-hidden overflow-y-auto p-2">
      <NavItem
        icon={LibraryBig}
        active={scope.kind === "all"}
        trailing={total}
        onClick={() => showScope({ kind: "all" })}
      >
        全部文献
      </NavItem>
      <NavItem
        icon={Target}
        title={props.project.name}
        active={scope.kind === "project"}
        trailing={inProject}
        onClick={() => showScope({ kind: "project" })}
        {...projectDrop}
      >
        当前课题
      </NavItem>
      <SectionLabel
        className="mt-2 pl-2"
        actions={<IconButton icon={Plus} label="新建分组" size="sm" onClick={() => askAndCreateCollection(null)} />}
      >
        分组
      </SectionLabel>
      <div className="min-h-14 flex-1 space-y-px overflow-y-auto">
        {collectionTree(collections).map((row) => (
          <CollectionItem key={row.collection.id} {...row} />
        ))}
        {collections.length === 0 && <p className="px-2 text-xs text-faint">按主题建立分组来整理文献</p>}
      </div>
      <Filters papers={props.inScope} />
    </nav>
  );
});

function CollectionItem({ collection, depth }: CollectionRow) {
  const active = useView(({ scope }) => scope.kind === "collection" && scope.id === collection.id);
  const drop = usePaperDrop((ids) => assignCollection(collection, ids, true));
  const menu: MenuEntry[] = [
    { label: "新建子分组…", icon: FolderPlus, onSelect: () => askAndCreateCollection(collection) },
    { label: "重命名…", icon: Pencil, onSelect: () => askAndRenameCollection(collection) },
    "separator",
    { label: "删除分组…", icon: Trash2, danger: true, onSelect: () => confirmAndDeleteCollection(collection) },
  ];
  return (
    <ContextMenu items={menu}>
      <div className="group relative">
        <NavItem
          icon={Folder}
          active={active}
          title={collection.name}
          style={{ paddingLeft: 8 + depth * 14 }}
          trailing={
            <span className="pl-3 group-hover:invisible group-has-[[aria-haspopup]:focus,[aria-expanded=true]]:invisible">
              {collection.paperIds.length}
            </span>
          }
          onClick={() => showScope({ kind: "collection", id: collection.id })}
          {...drop}
        >
          {collection.name}
        </NavItem>
        <Menu items={menu}>
          <IconButton
            icon={Ellipsis}
            label="分组操作"
            size="sm"
            className="absolute top-0.5 right-0.5 opacity-0 group-hover:opacity-100 focus:opacity-100 aria-expanded:opacity-100"
          />
        </Menu>
      </div>
    </ContextMenu>
  );
}

function Filters({ papers }: { papers: LibraryPaper[] }) {
  const chosen = useView((view) => view.filter);
  const counts = useMemo(() => FILTER_IDS.map((id) => papers.filter(FILTERS[id].accepts).length), [papers]);
  return (
    <div className="-mx-2 space-y-px border-t px-2 pt-1">
      <SectionLabel className="pl-2">筛选</SectionLabel>
      {FILTER_IDS.map((id, index) => (
        <NavItem
          key={id}
          icon={FILTER_ICONS[id]}
          active={chosen === id}
          trailing={counts[index]}
          onClick={() => setView({ filter: id })}
        >
          {FILTERS[id].label}
        </NavItem>
      ))}
    </div>
  );
}
