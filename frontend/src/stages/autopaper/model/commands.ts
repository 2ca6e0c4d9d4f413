// What the workshop's buttons do with the manuscript, each with its questions and notices.

import { openPaperProject } from "@/app/state/handoffs";
import { activeProject } from "@/app/state/projects";
import { packageOf, type LatexTemplate } from "@/latex/templates/catalogue";
import { errorText } from "@/lib/errors";
import * as manuscript from "@/native/manuscript";
import { saveAs } from "@/native/plugins";
import { importLatexTemplate, selectPaper } from "@/native/templates";
import { openWorkspaceFileExternally, writeWorkspaceFile } from "@/native/workspace";
import { attempt, toast } from "@/ui";
import { revisionRequest } from "../prompts";
import type { Revision } from "./revisions";
import type { Workshop } from "./workshop";

const TEMPLATE_REFERENCES = ".opencode/orvanta/template-references";

function announceCompile(result: manuscript.WorkspaceCompileResult) {
  const { success, compiler_used, page_count, warnings, paper_version_error, error, diagnostics } = result;
  const facts = [compiler_used, page_count && `${page_count} 页`, warnings?.length && `${warnings.length} 条警告`];
  if (success) toast.success(`编译成功（${facts.filter(Boolean).join("，")}）`);
  else toast.error(`编译失败: ${diagnostics[0]?.message ?? error}`);
  if (paper_version_error) toast.error(`自动保存版本失败：${paper_version_error}`);
}

export async function compile(workshop: Workshop) {
  const { store, project } = workshop;
  store.setState({ compiling: true });
  await attempt("编译失败", async () => {
    await workshop.flush();
    const result = await manuscript.compileWorkspace(workshop.dir, workshop.mainFile);
    await workshop.refresh();
    const compileErrors = result.success ? [] : result.diagnostics;
    store.setState({ compileErrors, shownVersion: null, panel: compileErrors.length > 0 ? "gates" : "pdf" });
    if (activeProject()?.projectId === project.projectId) announceCompile(result);
    else toast.info("工作区已切换，编译结果属于上一个工作区");
  });
  store.setState({ compiling: false });
}

export function runGates(workshop: Workshop) {
  return attempt("完整性检查失败", async () => {
    await workshop.flush();
    const report = await manuscript.runIntegrityGates(workshop.dir, workshop.mainFile);
    const { passed, blocking_count, warning_count } = report;
    await workshop.refresh();
    if (passed) toast.success("确定性完整性门禁已通过");
    else toast.error(`发现 ${blocking_count} 项阻塞问题、${warning_count} 项提示`);
  });
}

export function saveVersion(workshop: Workshop, label: string) {
  return attempt("保存版本失败", async () => {
    await workshop.flush();
    const { number } = await manuscript.saveVersion(workshop.dir, workshop.mainFile!, label.trim());
    await workshop.refresh();
    toast.success(`已保存第 ${number} 版`);
  });
}

export async function makeMainFile(workshop: Workshop, path: string) {
  try {
    await workshop.flush();
    await selectPaper(workshop.dir, path);
    await workshop.refresh();
    toast.success(`已将 ${path} 设为主稿`);
  } catch (error) {
    toast.error(`无法切换主稿：${errorText(error)}`);
  }
}

/** A saved version or, without one, the working manuscript. */
async function paperOf(workshop: Workshop, version?: manuscript.PaperVersion) {
  const name = workshop.project.name || "论文";
  if (version)
    return { dir: version.workspace_dir, mainFile: version.main_file, label: `${name}-第${version.number}版` };
  await workshop.flush();
  return { dir: workshop.dir, mainFile: workshop.mainFile!, label: name };
}

export function openInWriter(workshop: Workshop, version?: manuscript.PaperVersion) {
  return attempt("创建写作工程失败", async () => {
    const { dir, mainFile, label } = await paperOf(workshop, version);
    const copy = await manuscript.createPaperProject(dir, mainFile, "latex", label);
    openPaperProject({ kind: "latex", path: copy.workspace_dir, file: copy.main_file, compiler: copy.compiler });
  });
}

/** A copy of the paper in a folder of its own, where the slide agent builds a deck from it. */
export function openInSlides(workshop: Workshop, version?: manuscript.PaperVersion) {
  return attempt("创建汇报工程失败", async () => {
    const { dir, mainFile, label } = await paperOf(workshop, version);
    const copy = await manuscript.createPaperProject(dir, mainFile, "ppt", label);
    openPaperProject({ kind: "ppt", path: copy.workspace_dir, file: copy.main_file, compiler: copy.compiler });
  });
}

export function exportArchive(workshop: Workshop, version?: manuscript.PaperVersion) {
  return attempt("导出失败", async () => {
    const { dir, mainFile, label } = await paperOf(workshop, version);
    const path = await saveAs("导出论文源码包", `${label}.zip`, await manuscript.exportArchive(dir, mainFile));
    if (path) toast.success(`已导出至 ${path}`);
  });
}

export function openExternally(workshop: Workshop, path: string) {
  return attempt("打开失败", () => openWorkspaceFileExternally(workshop.dir, path));
}

/** Puts the template where the agent can read it. The manuscript changes only when the user asks the agent. */
export async function attachTemplate(workshop: Workshop, template: LatexTemplate) {
  const path = template.content
    ? await writeWorkspaceFile(workshop.dir, `${TEMPLATE_REFERENCES}/${crypto.randomUUID()}/main.tex`, template.content)
    : await importLatexTemplate(workshop.dir, packageOf(template), true);
  workshop.store.setState({ template: { title: template.title, path } });
}

export async function sendRevisions(workshop: Workshop, chosen: Revision[]) {
  // A picture is sent only where there are no words to quote, since not every model can see.
  const pictures = chosen.flatMap(({ quote, imageUrl }) => (quote ? [] : imageUrl));
  if (await workshop.revise(revisionRequest(chosen), pictures)) workshop.revisions.remove(chosen);
}
