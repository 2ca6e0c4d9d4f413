// Making, binding, importing and deleting research projects. Each asks the core first and throws its refusal, so the
// list never shows a project that the next start would not.

import { baseName } from "@/lib/paths";
import { isDesktop } from "@/native/bridge";
import {
  createResearchProject,
  deleteResearchProject,
  saveBlueprint,
  updateResearchProject,
  type ResearchProject,
} from "@/native/projects";
import { createProjectDirectory } from "@/native/workspace";
import { activateProject, adoptProject, forgetProject, useProjects } from "../state/projects";
import type { ProjectArchive } from "./archive";
import { folderNameFor, normalizeFolder, projectRecord, safeFolder } from "./record";

export interface NewProject {
  name: string;
  /** Null for the folder that the application manages. */
  parentDir: string | null;
  scaffoldStandard: boolean;
}

const listedProjects = () => useProjects.getState().projects;

async function storeWithNewFolder({ projectId, name }: ResearchProject, { parentDir, scaffoldStandard }: NewProject) {
  const { workspace_dir } = await createProjectDirectory({
    parentDir: safeFolder(parentDir),
    folderName: parentDir ? folderNameFor(name) : projectId,
    projectName: name,
    scaffoldStandard,
  });
  return createResearchProject({ projectId, name, workspaceDir: workspace_dir });
}

export async function createProject(request: NewProject): Promise<ResearchProject> {
  const draft = projectRecord({ name: request.name });
  const project = isDesktop() ? await storeWithNewFolder(draft, request) : draft;
  adoptProject(project);
  return project;
}

/** Makes a folder's project active, first making one if the folder has none. Nothing is written into the folder. */
export async function bindFolder(folder: string): Promise<{ project: ResearchProject; isNew: boolean }> {
  const wanted = normalizeFolder(folder);
  const known = listedProjects().find(({ workspaceDir }) => workspaceDir && normalizeFolder(workspaceDir) === wanted);
  if (known) {
    activateProject(known.projectId);
    return { project: known, isNew: false };
  }
  const { projectId, name } = projectRecord({ name: baseName(wanted) || "本地研究文件夹", workspaceDir: folder });
  const project = await createResearchProject({ projectId, name, workspaceDir: folder });
  adoptProject(project);
  return { project, isNew: true };
}

/** Stores both the project and its blueprint, or neither. */
export async function importProject({ project, blueprint }: ProjectArchive): Promise<ResearchProject> {
  const replaced = listedProjects().find(({ projectId }) => projectId === project.projectId);
  const stored = await updateResearchProject(project);
  try {
    if (blueprint) stored.autopaperBlueprintId = (await saveBlueprint(blueprint)).id;
  } catch (error) {
    await (replaced ? updateResearchProject(replaced) : deleteResearchProject(stored.projectId));
    throw error;
  }
  adoptProject(stored);
  return stored;
}

/** Removes the record only; the project's files stay on disk. */
export async function deleteProject(projectId: string) {
  if (listedProjects().length <= 1) throw new Error("至少保留 1 个研究项目");
  await deleteResearchProject(projectId);
  forgetProject(projectId);
}
