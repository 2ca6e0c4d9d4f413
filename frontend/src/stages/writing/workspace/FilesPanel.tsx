// The side panel with the project's files.

import { FilePlus, FolderOpen, FolderPlus } from "lucide-react";
import { useStore } from "zustand";
import { FileTree } from "@/files/FileTree";
import { Badge, Banner, Button, EmptyState, IconButton, SectionLabel } from "@/ui";
import { useWorkspace } from "../session/workspace";
import { createEntry, deleteEntry, fileMenu, moveEntry, renameEntry } from "./fileActions";

export function FilesPanel() {
  const workspace = useWorkspace();
  const { nodes, error } = useStore(workspace.explorer.store);
  const current = useStore(workspace.buffers.store, (tabs) => tabs.active);
  const manuscript = useStore(workspace.build.store, (build) => build.manuscript);
  const newFile = () => createEntry(workspace, "", "file");
  const newFolder = () => createEntry(workspace, "", "directory");
  return (
    <>
      <SectionLabel
        className="h-9! pr-1.5 pl-3"
        actions={
          <>
            <IconButton icon={FilePlus} size="sm" label="新建文件" onClick={newFile} />
            <IconButton icon={FolderPlus} size="sm" label="新建文件夹" onClick={newFolder} />
          </>
        }
      >
        工程文件
      </SectionLabel>
      {error && (
        <Banner flush tone="danger">
          {error}
        </Banner>
      )}
      {nodes.length === 0 ? (
        <EmptyState icon={FolderOpen} title="文件夹是空的">
          <Button onClick={newFile}>新建文件</Button>
        </EmptyState>
      ) : (
        <FileTree
          nodes={nodes}
          current={current}
          onOpen={(path) => workspace.openFile(path)}
          onMove={(path, folder) => moveEntry(workspace, path, folder)}
          menu={(node) => fileMenu(workspace, node)}
          keys={{ F2: (node) => renameEntry(workspace, node), Delete: (node) => deleteEntry(workspace, node) }}
          trailing={({ path }) => path === manuscript && <Badge title="主文件">主</Badge>}
        />
      )}
    </>
  );
}
