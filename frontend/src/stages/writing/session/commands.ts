// What the toolbar, the menus and the keys do with the open project, each with its questions and notices.

import { baseName } from "@/lib/paths";
import { errorText } from "@/lib/errors";
import { readBinaryFile } from "@/native/files";
import { isSynctexMissingError, synctexEdit, synctexView } from "@/native/latex";
import { saveAs } from "@/native/plugins";
import type { PdfPoint } from "@/pdf";
import { confirm, reportError, toast } from "@/ui";
import { formatFile } from "../editor/format";
import { useToolchain, withoutComments } from "./engine";
import { editorSettings } from "./settings";
import type { Workspace } from "./workspace";

/** Saving on request also formats; the save after a pause in typing must not move text under the cursor. */
export async function saveActiveFile({ buffers }: Workspace) {
  const path = buffers.store.getState().active;
  const buffer = path && buffers.get(path);
  if (!buffer) return;
  const settings = editorSettings.get();
  if (settings.formatOnSave) buffers.edit(path, formatFile(path, buffer.text, settings));
  await buffers.save(path);
}

export async function closeTab({ buffers }: Workspace, path: string) {
  const question = { title: `${baseName(path)} 尚未保存`, message: "关闭后将丢失其中未保存的修改。" };
  const closable =
    (await buffers.save(path)) || (await confirm({ ...question, confirmLabel: "放弃修改", danger: true }));
  if (closable) buffers.drop(path);
}

/** In a project without a main file, the file on show becomes it if it is a whole document. */
export async function compile({ build, buffers, view }: Workspace) {
  if (build.store.getState().running) return;
  const { active } = buffers.store.getState();
  const shown = withoutComments(buffers.get(active ?? "")?.text ?? "");
  if (!build.manuscript && shown.includes("\\documentclass")) build.setManuscript(active);
  const report = await build.compile();
  // Otherwise the new pages and the status bar say so already.
  if (report?.success && view.getState().layout === "source") toast.success(report.summary);
}

export function cleanAuxiliaryFiles({ build }: Workspace) {
  build.clean().then(
    () => toast.success("已清理辅助文件"),
    (error) => reportError("清理失败", error),
  );
}

export async function exportPdf({ build, folder }: Workspace) {
  const { pdf } = build.store.getState();
  if (!pdf) return;
  try {
    const bytes = await folder.run(() => readBinaryFile(folder.absolute(pdf)));
    const path = await saveAs("导出 PDF", baseName(pdf), bytes);
    if (path) toast.success(`已导出至 ${path}`);
  } catch (error) {
    reportError("导出失败", error);
  }
}

function reportSynctexFailure(error: unknown) {
  if (isSynctexMissingError(error)) useToolchain.setState({ synctexMissing: true });
  else toast.info(errorText(error).replace(/^SYNCTEX_\w+: /, ""));
}

export async function jumpToPdf({ build, buffers, folder, view }: Workspace) {
  const { pdf } = build.store.getState();
  const { active } = buffers.store.getState();
  if (!pdf || !active) return toast.info("请先编译，再定位到 PDF");
  const { line, column } = view.getState().cursor;
  try {
    const { page, y } = await folder.run(() =>
      synctexView(folder.absolute(active), line, column, folder.absolute(pdf)),
    );
    view.setState({ layout: "split", pdfTarget: { page, y } });
    toast.success(`SyncTeX 已定位到第 ${page} 页`);
  } catch (error) {
    reportSynctexFailure(error);
  }
}

export async function jumpToSource(workspace: Workspace, { page, x, y }: PdfPoint) {
  const { build, explorer, folder } = workspace;
  const { pdf } = build.store.getState();
  if (!pdf) return;
  try {
    const { file, line } = await folder.run(() => synctexEdit(folder.absolute(pdf), page, x, y));
    const path = explorer.locate(file);
    if (path) await workspace.openFile(path, line);
    else toast.info(`此处内容来自 ${baseName(file)}，它不是工程中的源文件`);
  } catch (error) {
    reportSynctexFailure(error);
  }
}
