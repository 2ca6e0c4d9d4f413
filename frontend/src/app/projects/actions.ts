// The project operations as the user meets them: with their pickers, questions and notices.

import { errorText } from "@/lib/errors";
import { pickFolder } from "@/native/plugins";
import { openProjectFolder, type ResearchProject } from "@/native/projects";
import { confirm, reportError, toast } from "@/ui";
import { bindFolder, deleteProject, importProject } from "./operations";

export const MANAGED_FOLDER = "应用管理的工作区";

/** Null when the user cancels or the picker fails. */
export function askForFolder(title: string): Promise<string | null> {
  return pickFolder(title).catch((error) => {
    reportError("打开文件夹选择器失败", error);
    return null;
  });
}

/** Tells whether the chosen folder's project is now active. */
export async function askAndBindFolder(): Promise<boolean> {
  const folder = await askForFolder("选择已有研究工作文件夹（保留原有全部资料）");
  if (!folder) return false;
  try {
    const { project, isNew } = await bindFolder(folder);
    if (isNew) toast.success(`已绑定本地工作文件夹「${project.name}」（零目录侵入）`);
    else toast.info(`已切换至工作文件夹「${project.name}」`);
    return true;
  } catch (error) {
    reportError("绑定文件夹失败", error);
    return false;
  }
}

export async function importPackage(file: File) {
  try {
    const { readProjectArchive } = await import("./archive");
    const project = await importProject(readProjectArchive(new Uint8Array(await file.arrayBuffer())));
    toast.success(`已导入研究项目「${project.name}」`);
  } catch (error) {
    reportError("导入失败（未覆盖当前项目）", error);
  }
}

export async function confirmAndDelete({ projectId, name }: ResearchProject) {
  const confirmed = await confirm({
    title: "删除当前研究项目",
    message: `确认从 Velmora Zelmar 列表移除「${name}」？（安全承诺：绝不删除磁盘上的任何本地文件）`,
    confirmLabel: "移除",
    danger: true,
  });
  if (!confirmed) return;
  try {
    await deleteProject(projectId);
    toast.success(`已删除研究项目「${name}」`);
  } catch (error) {
    toast.error(errorText(error));
  }
}

export function showFolderOf({ projectId }: ResearchProject) {
  openProjectFolder(projectId).catch((error) => reportError("打开项目文件夹失败", error));
}
