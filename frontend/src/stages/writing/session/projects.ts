// Which project is open: opening, making and leaving one, and the list of recent ones. A project is left only when
// everything typed in it is on disk, or the user has said to let it go.

import { create } from "zustand";
import { askForFolder } from "@/app/projects/actions";
import { goToStage } from "@/app/state/navigation";
import { packageOf, type LatexTemplate } from "@/latex/templates/catalogue";
import { baseName, withoutTrailingSlashes, withRandomMark } from "@/lib/paths";
import { createQueue } from "@/lib/queue";
import { importLatexTemplate } from "@/native/templates";
import { createProjectDirectory } from "@/native/workspace";
import { confirm, reportError } from "@/ui";
import { detectToolchain, engineChoice } from "./engine";
import { ProjectFolder } from "./folder";
import { recentProjects } from "./settings";
import { Workspace } from "./workspace";

interface OpenRequest {
  path: string;
  name?: string;
  /** The main file. */
  file?: string;
  compiler?: string | null;
}

const MAX_RECENT = 12;

export const useOpenProject = create(() => ({ workspace: null as Workspace | null, opening: false }));

const inTurn = createQueue();
let latestRequest = 0;

export function forgetRecent(path: string) {
  recentProjects.set(recentProjects.get().filter((project) => project.path !== path));
}

function rememberRecent({ folder: { path }, name }: Workspace) {
  const others = recentProjects.get().filter((project) => project.path !== path);
  recentProjects.set([{ path, name, lastOpened: new Date().toISOString() }, ...others].slice(0, MAX_RECENT));
}

/** Saves the open project, and tells whether it may be left. */
export async function mayLeave(): Promise<boolean> {
  const { workspace } = useOpenProject.getState();
  workspace?.rememberView();
  if (!workspace?.buffers.unsavedPaths().length) return true;
  // Files can be saved only while this stage holds the project root.
  goToStage("writer");
  if (await workspace.buffers.saveAll()) return true;
  return confirm({
    title: "有修改尚未保存",
    message: `以下文件未能保存，现在离开会丢失这些修改：\n${workspace.buffers.unsavedPaths().join("\n")}`,
    confirmLabel: "放弃修改",
    cancelLabel: "继续编辑",
    danger: true,
  });
}

async function replaceWorkspace(next: Workspace | null): Promise<boolean> {
  if (!(await mayLeave())) return false;
  const previous = useOpenProject.getState().workspace;
  useOpenProject.setState({ workspace: next });
  await previous?.close();
  await next?.start();
  return true;
}

async function open({ path: given, name, file, compiler }: OpenRequest, isWanted: () => boolean) {
  const path = withoutTrailingSlashes(given);
  const known = recentProjects.get().find((project) => project.path === path);
  const workspace = new Workspace(path, name ?? known?.name ?? baseName(path));
  workspace.build.store.setState({ engine: engineChoice(compiler) });
  void detectToolchain();
  // The project may be the open one, whose latest typing the new reading has to find on disk.
  await useOpenProject.getState().workspace?.buffers.saveAll();
  await workspace.load(file);
  if (isWanted() && (await replaceWorkspace(workspace))) rememberRecent(workspace);
}

/** A later request supersedes one that has not finished. */
export async function openProject(request: OpenRequest) {
  const number = ++latestRequest;
  const isWanted = () => number === latestRequest;
  useOpenProject.setState({ opening: true });
  await inTurn(() => open(request, isWanted)).catch((error) => reportError("打开工程失败", error));
  if (isWanted()) useOpenProject.setState({ opening: false });
}

export async function askAndOpenProject() {
  const path = await askForFolder("打开 LaTeX 工程文件夹");
  if (path) await openProject({ path });
}

export const closeProject = () => inTurn(() => replaceWorkspace(null));

/**
 * The core keeps only ASCII in a folder's name, so any other name gets a mark that tells it from its like. Unlike a
 * research project's folder, a paper's keeps no Chinese in its name, and one in the managed place always has a mark.
 */
function folderNameFor(name: string, managed: boolean): string {
  const plain = name.replace(/[^\w-]+/g, "_").replace(/^_|_$/g, "");
  const isWhole = /^[\w -]+$/.test(name);
  return isWhole && !managed ? plain : withRandomMark(plain.slice(0, 32) || "paper");
}

/** Gives the new folder. Without `parentDir` it lies in the place that the application manages. */
export async function createProjectFolder(name: string, parentDir: string | null): Promise<string> {
  const folderName = folderNameFor(name, parentDir === null);
  const created = await createProjectDirectory({ parentDir, folderName, projectName: name, scaffoldStandard: false });
  return created.workspace_dir;
}

/** Fills a new, empty folder from a template and opens it. */
export async function startFromTemplate(path: string, name: string, template: LatexTemplate) {
  const folder = new ProjectFolder(path);
  let file = "main.tex";
  if (template.content) await folder.write(file, template.content);
  else file = await folder.run(() => importLatexTemplate(path, packageOf(template)));
  await openProject({ path, name, file, compiler: template.compiler });
}
