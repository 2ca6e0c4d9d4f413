// What the user does to the selected papers: project, tags, references and deletion.

import { forgetPapers } from "@/app/state/papers";
import { activeProject, assignProjectPapers } from "@/app/state/projects";
import { unique } from "@/lib/values";
import { deletePaper, type LibraryPaper } from "@/native/library";
import { saveAs } from "@/native/plugins";
import { askText, confirm, copyText, reportError, toast } from "@/ui";
import { clearConversation } from "../chat/conversations";
import { REFERENCE_FORMATS, type ReferenceFormatId } from "../model/references";
import { reloadCollections } from "./collections";
import { runJob, titleOf } from "./jobs";
import { saveMeta } from "./metadata";

export const idsOf = (papers: readonly LibraryPaper[]) => papers.map(({ id }) => id);

export async function assignToProject(paperIds: string[], assigned: boolean) {
  const project = activeProject();
  if (!project) return;
  const action = assigned ? "加入项目" : "移出项目";
  await assignProjectPapers(project.projectId, paperIds, assigned).then(
    () => toast.success(`已将 ${paperIds.length} 篇文献${action}「${project.name}」`),
    (error: unknown) => reportError(`${action}失败`, error),
  );
}

export function saveTags(paper: LibraryPaper, tags: string[]) {
  return saveMeta(paper.id, { tags }).catch((error: unknown) => reportError("保存标签失败", error));
}

export async function askAndAddTags(papers: LibraryPaper[]) {
  const text = await askText({
    title: "添加标签",
    label: "标签",
    placeholder: "多个标签用逗号分隔",
    confirmLabel: "添加",
  });
  if (!text) return;
  const added = text.split(/\s*[,，;；]\s*/).filter(Boolean);
  const tagsOf = (paper: LibraryPaper) => unique([...paper.tags, ...added]);
  if (papers.length === 1) return void (await saveTags(papers[0]!, tagsOf(papers[0]!)));
  await runJob("添加标签", papers, titleOf, async (paper) => {
    await saveMeta(paper.id, { tags: tagsOf(paper) });
    return { state: "done", name: paper.title };
  });
}

export function copyReferences(papers: LibraryPaper[], format: ReferenceFormatId) {
  const { label, write } = REFERENCE_FORMATS[format];
  return copyText(write(papers), `已复制 ${papers.length} 条 ${label} 引用`);
}

export async function exportReferences(papers: LibraryPaper[], format: "bib" | "ris") {
  const { label, write } = REFERENCE_FORMATS[format];
  try {
    const path = await saveAs(`导出 ${label}`, `nerith_refs_${papers.length}.${format}`, write(papers));
    if (path) toast.success(`已导出 ${papers.length} 条引用`, { description: path });
  } catch (error) {
    reportError("导出失败", error);
  }
}

export async function confirmAndDeletePapers(papers: LibraryPaper[]) {
  const agreed = await confirm({
    title: papers.length === 1 ? `删除《${papers[0]!.title}》？` : `删除所选的 ${papers.length} 篇文献？`,
    message: "此操作将从本地文献库中永久删除所选文献记录、全文页级索引与精读笔记",
    confirmLabel: "永久删除",
    danger: true,
  });
  if (!agreed) return;
  const deleted: string[] = [];
  await runJob("删除文献", papers, titleOf, async ({ id, title }) => {
    await deletePaper(id);
    deleted.push(id);
    clearConversation(id);
    return { state: "done", name: title };
  });
  forgetPapers(deleted);
  await reloadCollections();
}
