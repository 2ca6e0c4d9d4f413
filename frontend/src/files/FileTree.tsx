// A project's files as a tree that works by mouse and keyboard. It changes nothing itself: the stage that shows it
// supplies the menu and carries out moves.

import { ChevronRight, Folder, FolderOpen } from "lucide-react";
import { useEffect, useId, useMemo, useRef, useState, type KeyboardEvent, type ReactNode } from "react";
import { isWithin, parentPath } from "@/lib/paths";
import type { FileNode } from "@/native/files";
import { ContextMenu, cx, VirtualList, type MenuEntry, type VirtualListHandle } from "@/ui";
import { FILE_ICONS, fileKind, flattenTree, isFolder } from "./tree";
import { useTreeDrag, type TreeDrag } from "./useTreeDrag";

interface FileTreeProps {
  nodes: readonly FileNode[];
  /** The file on show; the folders above it unfold. */
  current: string | null;
  onOpen: (path: string) => void;
  /** For a row, or with null for the space below the rows. */
  menu: (node: FileNode | null) => MenuEntry[];
  /** Without it rows cannot be dragged. The empty text is the top of the tree. */
  onMove?: (path: string, folder: string) => void;
  /** By key name, what a key does to the focused row. */
  keys?: Record<string, (node: FileNode) => void>;
  /** A mark at the right of a row. */
  trailing?: (node: FileNode) => ReactNode;
}

const ROW_HEIGHT = 26;
const INDENT = 12;

const foldersAbove = (path: string): string[] => {
  const parent = parentPath(path);
  return parent ? [parent, ...foldersAbove(parent)] : [];
};

function useUnfolded(current: string | null) {
  const [unfolded, setUnfolded] = useState<ReadonlySet<string>>(new Set());
  useEffect(() => setUnfolded((old) => new Set([...old, ...foldersAbove(current ?? "")])), [current]);
  const unfold = (path: string, open: boolean) =>
    setUnfolded((old) => new Set(open ? [...old, path] : [...old].filter((folder) => folder !== path)));
  return { unfolded, unfold };
}

export function FileTree({ nodes, current, onOpen, menu, onMove, keys, trailing }: FileTreeProps) {
  const id = useId();
  const list = useRef<VirtualListHandle>(null);
  const menuNode = useRef<FileNode>(null);
  const [focused, setFocused] = useState<string | null>(null);
  const { unfolded, unfold } = useUnfolded(current);
  const { drag, handlers } = useTreeDrag(onMove);
  const rows = useMemo(() => flattenTree(nodes, (folder) => unfolded.has(folder.path)), [nodes, unfolded]);
  const indexOf = (path: string | null | undefined) => rows.findIndex((row) => row.path === path);
  const focusedIndex = Math.max(0, indexOf(focused ?? current));

  function activate(node: FileNode) {
    setFocused(node.path);
    if (isFolder(node)) unfold(node.path, !unfolded.has(node.path));
    else onOpen(node.path);
  }

  function focusRow(index: number) {
    if (!rows[index]) return;
    setFocused(rows[index].path);
    list.current?.scrollToIndex(index);
  }

  function onKeyDown(event: KeyboardEvent) {
    const node = rows[focusedIndex];
    const actions: FileTreeProps["keys"] = {
      ArrowDown: () => focusRow(focusedIndex + 1),
      ArrowUp: () => focusRow(focusedIndex - 1),
      ArrowRight: ({ path }) => unfold(path, true),
      ArrowLeft: ({ path }) => (unfolded.has(path) ? unfold(path, false) : focusRow(indexOf(parentPath(path)))),
      Enter: activate,
      ...keys,
    };
    const action = actions[event.key];
    if (!node || !action || event.ctrlKey) return;
    event.preventDefault();
    action(node);
  }

  return (
    <ContextMenu items={() => menu(menuNode.current)}>
      <div
        {...handlers}
        data-drop-folder=""
        className={cx("flex min-h-0 flex-1 flex-col select-none", drag?.folder === "" && "bg-accent-soft")}
        onContextMenu={({ target }) => {
          const path = (target as Element).closest<HTMLElement>("[data-path]")?.dataset.path;
          menuNode.current = rows[indexOf(path)] ?? null;
          if (path) setFocused(path);
        }}
      >
        <VirtualList
          ref={list}
          role="tree"
          aria-label="文件"
          aria-activedescendant={`${id}${focusedIndex}`}
          tabIndex={0}
          items={rows}
          itemKey={(node) => node.path}
          rowHeight={ROW_HEIGHT}
          onKeyDown={onKeyDown}
          className={cx("group/tree px-1.5 pb-6 outline-none", drag && "cursor-grabbing")}
        >
          {(node, index) => (
            <TreeRow
              id={`${id}${index}`}
              node={node}
              open={unfolded.has(node.path)}
              current={node.path === current}
              focused={index === focusedIndex}
              drag={drag}
              onActivate={activate}
              trailing={trailing}
            />
          )}
        </VirtualList>
      </div>
    </ContextMenu>
  );
}

interface TreeRowProps {
  id: string;
  node: FileNode;
  open: boolean;
  current: boolean;
  focused: boolean;
  drag: TreeDrag | null;
  onActivate: (node: FileNode) => void;
  trailing: FileTreeProps["trailing"];
}

function TreeRow({ id, node, open, current, focused, drag, onActivate, trailing }: TreeRowProps) {
  const depth = foldersAbove(node.path).length;
  const Icon = isFolder(node) ? (open ? FolderOpen : Folder) : FILE_ICONS[fileKind(node.path)];
  return (
    <div
      id={id}
      role="treeitem"
      aria-level={depth + 1}
      aria-expanded={isFolder(node) ? open : undefined}
      aria-selected={current}
      title={node.path}
      data-path={node.path}
      data-drop-folder={isFolder(node) ? node.path : parentPath(node.path)}
      onClick={() => onActivate(node)}
      style={{ paddingLeft: 2 + depth * INDENT }}
      className={cx(
        "flex h-full items-center gap-1 rounded-md pr-1.5 -outline-offset-1 outline-accent",
        current ? "bg-accent-soft text-accent" : !drag && "hover:bg-hover",
        focused && "group-focus-visible/tree:outline-1",
        drag?.folder && isWithin(node.path, drag.folder) && "rounded-none bg-accent-soft",
        drag?.path === node.path && "opacity-50",
      )}
    >
      <ChevronRight className={cx("size-3 text-faint", !isFolder(node) && "invisible", open && "rotate-90")} />
      <Icon className={cx("mr-0.5 size-3.5", !current && "text-muted")} />
      <span className="flex-1 truncate">{node.name}</span>
      {trailing?.(node)}
    </div>
  );
}
