// What can be done to a file or folder of the tree, with the questions and notices that go with it.

import {
  ClipboardCopy,
  Copy,
  FilePlus,
  FolderInput,
  FolderPlus,
  FolderSearch,
  Pencil,
  SquareTerminal,
  Star,
  Trash2,
} from "lucide-react";
import { fileKind, flattenTree, isFolder } from "@/files/tree";
import { canMoveInto } from "@/files/useTreeDrag";
import { baseName, isWithin, joinPath, parentPath } from "@/lib/paths";
import type { FileNode } from "@/native/files";
import { openTerminal, showFolder } from "@/native/plugins";
import { askText, confirm, copyText, reportError, type MenuEntry } from "@/ui";
import type { Workspace } from "../session/workspace";

const MAX_MOVE_TARGETS = 40;

const checkName = (name: string) => (/[/\\]|^\.\.?$/.test(name) ? "名称不能包含斜杠，也不能是 . 或 .." : null);
const reporting = (action: string, work: Promise<unknown>) => work.catch((error) => reportError(action, error));

export async function createEntry(workspace: Workspace, folder: string, type: FileNode["type"]) {
  const [title, placeholder] = type === "file" ? ["新建文件", "introduction.tex"] : ["新建文件夹", "figures"];
  const message = folder ? `位于 ${folder}/` : undefined;
  const name = await askText({ title, message, label: "名称", placeholder, confirmLabel: "创建", validate: checkName });
  if (!name) return;
  const path = joinPath(folder, name);
  const created = workspace.explorer.create(path, type);
  await reporting(`${title}失败`, type === "file" ? created.then(() => workspace.openFile(path, 1)) : created);
}

export async function renameEntry(workspace: Workspace, { path, name: initial }: FileNode) {
  const name = await askText({ title: "重命名", label: "名称", initial, validate: checkName });
  if (name && name !== initial) await reporting("重命名失败", workspace.move(path, joinPath(parentPath(path), name)));
}

export function moveEntry(workspace: Workspace, path: string, folder: string) {
  return reporting("移动失败", workspace.move(path, joinPath(folder, baseName(path))));
}

export async function deleteEntry({ explorer, build }: Workspace, node: FileNode) {
  const message = `${isFolder(node) ? "此文件夹及其全部内容" : "此文件"}将从磁盘上永久删除。`;
  if (!(await confirm({ title: `删除 ${node.name}？`, message, confirmLabel: "删除", danger: true }))) return;
  const forgetManuscript = () => isWithin(build.manuscript ?? "", node.path) && build.setManuscript(null);
  await reporting("删除失败", explorer.remove(node.path).then(forgetManuscript));
}

function moveTargets(workspace: Workspace, { path }: FileNode): MenuEntry[] {
  const folders = flattenTree(workspace.explorer.store.getState().nodes).filter(isFolder);
  return ["", ...folders.map((folder) => folder.path)]
    .filter((folder) => canMoveInto(path, folder))
    .slice(0, MAX_MOVE_TARGETS)
    .map((folder) => ({ label: folder || "工程根目录", onSelect: () => moveEntry(workspace, path, folder) }));
}

function entryItems(workspace: Workspace, node: FileNode): MenuEntry[] {
  const { build, explorer } = workspace;
  const targets = moveTargets(workspace, node);
  const canBeMain = !isFolder(node) && fileKind(node.path) === "tex" && node.path !== build.manuscript;
  return [
    canBeMain && { label: "设为主文件", icon: Star, onSelect: () => build.setManuscript(node.path) },
    { label: "重命名", icon: Pencil, hint: "F2", onSelect: () => renameEntry(workspace, node) },
    { label: "创建副本", icon: Copy, onSelect: () => reporting("复制失败", explorer.duplicate(node)) },
    targets.length > 0 && { label: "移动到", icon: FolderInput, items: targets },
    { label: "删除", icon: Trash2, hint: "Delete", danger: true, onSelect: () => deleteEntry(workspace, node) },
    "separator",
  ];
}

/** With null, for the project's own folder. */
export function fileMenu(workspace: Workspace, node: FileNode | null): MenuEntry[] {
  const { folder } = workspace;
  const home = node && !isFolder(node) ? parentPath(node.path) : (node?.path ?? "");
  const launch = (action: string, start: (folder: string) => Promise<void>) => () =>
    reporting(
      action,
      folder.run(() => start(folder.absolute(home))),
    );
  return [
    { label: "新建文件", icon: FilePlus, onSelect: () => createEntry(workspace, home, "file") },
    { label: "新建文件夹", icon: FolderPlus, onSelect: () => createEntry(workspace, home, "directory") },
    "separator",
    ...(node ? entryItems(workspace, node) : []),
    { label: "在文件管理器中显示", icon: FolderSearch, onSelect: launch("打开文件管理器失败", showFolder) },
    { label: "在终端中打开", icon: SquareTerminal, onSelect: launch("打开终端失败", openTerminal) },
    {
      label: "复制路径",
      icon: ClipboardCopy,
      onSelect: () => copyText(folder.absolute(node?.path ?? ""), "已复制路径"),
    },
  ];
}
