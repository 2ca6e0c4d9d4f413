// Templates in an open project. Adapting works on a copy and changes only its preamble; the manuscript stays as it is.

import { packageOf, type LatexTemplate } from "@/latex/templates/catalogue";
import { importLatexTemplate, prepareLatexTemplate } from "@/native/templates";
import { adaptationRequest } from "../assistant/prompts";
import { engineChoice } from "../session/engine";
import type { Workspace } from "../session/workspace";
import { askTemplateAgent } from "./agentRun";

/** Where the first \begin{document} outside a comment starts; -1 without one. */
function bodyStart(source: string): number {
  const match = /^((?:\\.|[^%\\\n])*?)\\begin\s*\{document\}/m.exec(source);
  return match ? match.index + match[1]!.length : -1;
}

/** The manuscript's own body under the preamble in the agent's answer. */
export function withPreambleFrom(answer: string, manuscript: string): string {
  const blocks = [...answer.matchAll(/```[^\n]*\n([^]*?)```/g)].map(([, block]) => block!);
  const bare = answer.slice(Math.max(0, answer.indexOf("\\documentclass")));
  const code = [...blocks, bare].find((text) => text.includes("\\documentclass"));
  if (!code) throw new Error("智能体没有返回有效的导言区");
  if (bodyStart(manuscript) < 0) throw new Error("主文件中没有 \\begin{document}");
  const preamble = bodyStart(code) < 0 ? code : code.slice(0, bodyStart(code));
  return `${preamble.trim()}\n\n${manuscript.slice(bodyStart(manuscript))}`;
}

async function switchTo(workspace: Workspace, manuscript: string, compiler?: string) {
  await workspace.explorer.reload();
  workspace.build.setManuscript(manuscript);
  workspace.build.store.setState({ engine: engineChoice(compiler) });
  await workspace.openFile(manuscript);
  void workspace.build.compile();
}

export async function importTemplate(workspace: Workspace, template: LatexTemplate) {
  const mainFile = await workspace.folder.run((path) => importLatexTemplate(path, packageOf(template)));
  await switchTo(workspace, mainFile, template.compiler);
}

export async function adaptToTemplate(workspace: Workspace, template: LatexTemplate, signal: AbortSignal) {
  const { folder, buffers, build, explorer } = workspace;
  const { manuscript } = build;
  if (!manuscript) throw new Error("请选择现稿的 LaTeX 主文件");
  if (!(await buffers.saveAll())) throw new Error("有修改未能保存");
  const copy = await folder.run((path) =>
    prepareLatexTemplate(path, manuscript, template.id, template.content ?? null),
  );
  const adapted = `${copy.folder}/${copy.mainFile}`;
  try {
    const request = adaptationRequest(template.title, copy.mainFile, copy.templateFile);
    const answer = await askTemplateAgent(copy.workspace, request, signal);
    await folder.write(adapted, withPreambleFrom(answer, await folder.read(adapted)));
  } catch (error) {
    // A copy that was never adapted is only clutter.
    await explorer.remove(copy.folder).catch(() => {});
    throw error;
  }
  // The engine follows the text, which may be Chinese under a class that is not.
  await switchTo(workspace, adapted);
}
