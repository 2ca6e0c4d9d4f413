// The workspace's files, and the open one in an editor or a preview.

import { ExternalLink, FileQuestion, Files, Star } from "lucide-react";
import { useMemo } from "react";
import { useStore } from "zustand";
import { CodeEditor } from "@/editor";
import { FileTree } from "@/files/FileTree";
import { fileKind, isFolder } from "@/files/tree";
import type { FileNode } from "@/native/files";
import { inventoryEntries, inventoryFiles } from "@/native/workspace";
import { Badge, Banner, Button, EmptyState, IconButton, Toolbar, type MenuEntry } from "@/ui";
import { makeMainFile, openExternally } from "../model/commands";
import { treeOf } from "../model/files";
import { useInventory, useWorkshop } from "../model/workshop";
import { ImagePreview, PdfPreview } from "./previews";

export function FilesPanel() {
  const workshop = useWorkshop();
  const inventory = useInventory();
  const path = useStore(workshop.file.store, (file) => file.path);
  const nodes = useMemo(() => treeOf(inventoryFiles(inventory)), [inventory]);
  const mayBeMain = (file: string) => inventory.manuscript_roots.includes(file) && file !== inventory.main_tex_rel_path;
  const menu = (node: FileNode | null): MenuEntry[] =>
    node && !isFolder(node)
      ? [
          mayBeMain(node.path) && { label: "设为主稿", icon: Star, onSelect: () => makeMainFile(workshop, node.path) },
          { label: "用外部程序打开", icon: ExternalLink, onSelect: () => openExternally(workshop, node.path) },
        ]
      : [{ label: "刷新", onSelect: () => workshop.refresh() }];

  if (nodes.length === 0) {
    return (
      <EmptyState icon={Files} title="工作区还是空的" description="智能体写下的稿件和你添加的附件会出现在这里。" />
    );
  }
  return (
    <div className="flex min-h-0 flex-1">
      <div className="flex w-1/4 max-w-60 min-w-36 flex-col border-r">
        <FileTree
          nodes={nodes}
          current={path}
          onOpen={(file) => workshop.openFile(file)}
          menu={menu}
          trailing={(node) =>
            node.path === inventory.main_tex_rel_path && (
              <Star aria-label="主稿" className="size-3 fill-current text-accent" />
            )
          }
        />
      </div>
      <div className="flex min-w-0 flex-1 flex-col bg-surface">
        {path ? (
          <>
            <FileBar path={path} mayBeMain={mayBeMain(path)} />
            <FileContent path={path} />
          </>
        ) : (
          <EmptyState icon={Files} title="选择一个文件" description="文本文件可以直接编辑，修改会自动保存。" />
        )}
      </div>
    </div>
  );
}

function FileBar({ path, mayBeMain }: { path: string; mayBeMain: boolean }) {
  const workshop = useWorkshop();
  const unsaved = useStore(workshop.file.store, ({ text, stored }) => text !== stored);
  const conflict = useStore(workshop.file.store, (file) => file.conflict);
  const choices = (["disk", "editor"] as const).map((keep) => (
    <Button key={keep} size="sm" onClick={() => workshop.file.resolve(keep)}>
      {keep === "disk" ? "载入新内容" : "保留我的"}
    </Button>
  ));
  return (
    <>
      <Toolbar className="pl-3">
        <span className="truncate font-mono text-xs text-muted">{path}</span>
        {unsaved && <Badge>未保存</Badge>}
        <span className="flex-1" />
        {mayBeMain && (
          <Button size="sm" icon={Star} onClick={() => makeMainFile(workshop, path)}>
            设为主稿
          </Button>
        )}
        <IconButton
          icon={ExternalLink}
          size="sm"
          label="用外部程序打开"
          onClick={() => openExternally(workshop, path)}
        />
      </Toolbar>
      {conflict && (
        <Banner tone="warning" flush actions={choices}>
          你编辑期间，文件在磁盘上也被修改了。
        </Banner>
      )}
    </>
  );
}

function FileContent({ path }: { path: string }) {
  const { file, dir } = useWorkshop();
  const { text, error, reveal } = useStore(file.store);
  const stamp = inventoryEntries(useInventory()).find(({ rel_path }) => rel_path === path)?.modified_ms;
  if (fileKind(path) === "image") return <ImagePreview key={path} dir={dir} path={path} stamp={stamp} />;
  if (fileKind(path) === "pdf") return <PdfPreview key={path} dir={dir} path={path} stamp={stamp} />;
  if (text === null) return <EmptyState icon={FileQuestion} title="无法作为文本显示" description={error} />;
  return (
    <CodeEditor
      path={`${dir}/${path}`}
      value={text}
      reveal={reveal}
      onChange={(edited) => file.edit(edited)}
      onSave={() => file.save()}
    />
  );
}
