// The library's collections: the page's copy, and the changes the user makes to them.

import { create } from "zustand";
import {
  assignPaperCollection,
  createCollection,
  deleteCollection,
  listCollections,
  renameCollection,
  type Collection,
} from "@/native/library";
import { askText, confirm, reportError, toast } from "@/ui";
import { showScope, useView } from "../view";

/** Each call takes a thread of the core, and they all wait for one lock. */
const CALLS_AT_ONCE = 8;

export const useCollections = create<{ collections: Collection[] }>(() => ({ collections: [] }));

export async function reloadCollections() {
  try {
    useCollections.setState({ collections: await listCollections() });
  } catch (error) {
    reportError("读取文献分组失败", error);
  }
}

async function change(work: () => Promise<unknown>, success: string, failure: string) {
  await work().then(
    () => toast.success(success),
    (error: unknown) => reportError(failure, error),
  );
  await reloadCollections();
}

export async function linkPapers(collectionId: string, paperIds: string[], assigned: boolean) {
  for (let at = 0; at < paperIds.length; at += CALLS_AT_ONCE) {
    const batch = paperIds.slice(at, at + CALLS_AT_ONCE);
    await Promise.all(batch.map((paperId) => assignPaperCollection(paperId, collectionId, assigned)));
  }
}

export function assignCollection({ id, name }: Collection, paperIds: string[], assigned: boolean) {
  const success = `已将 ${paperIds.length} 篇文献${assigned ? "加入" : "移出"}分组「${name}」`;
  return change(() => linkPapers(id, paperIds, assigned), success, "更新分组失败");
}

export async function askAndCreateCollection(parent: Collection | null, paperIds: string[] = []) {
  const title = parent ? `在「${parent.name}」下新建分组` : "新建分组";
  const name = await askText({ title, label: "分组名称", confirmLabel: "创建" });
  if (!name) return;
  const work = async () => linkPapers((await createCollection(name, parent?.id)).id, paperIds, true);
  await change(work, `已创建分组「${name}」`, "创建分组失败");
}

export async function askAndRenameCollection({ id, name: initial }: Collection) {
  const name = await askText({ title: "重命名分组", label: "分组名称", initial });
  if (name) await change(() => renameCollection(id, name), `分组已重命名为「${name}」`, "重命名分组失败");
}

export async function confirmAndDeleteCollection({ id, name }: Collection) {
  const message = "分组中的文献仍保留在文献库中，子分组将移到顶层。";
  if (!(await confirm({ title: `删除分组「${name}」？`, message, confirmLabel: "删除", danger: true }))) return;
  await change(() => deleteCollection(id), "已删除文献分组", "删除分组失败");
  const { scope } = useView.getState();
  if (scope.kind === "collection" && scope.id === id) showScope({ kind: "all" });
}
