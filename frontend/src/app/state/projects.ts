// The page's copy of the research projects: which one is active, and the papers that belong to each. The records live
// in the core; the list changes only after the core has accepted a change.

import { create } from "zustand";
import { createQueue } from "@/lib/queue";
import { unique } from "@/lib/values";
import {
  createResearchProject,
  listResearchProjects,
  setProjectPapers,
  updateResearchProject,
  type ResearchProject,
} from "@/native/projects";
import { storedActiveProjectId, storedTaskPapers } from "@/storage/preferences";
import { reportError } from "@/ui";
import { projectRecord } from "../projects/record";

const DEFAULT_PROJECT_NAME = "默认研究项目";
const NO_PAPERS: string[] = [];

interface Projects {
  /** Empty only until loaded. */
  projects: ResearchProject[];
  activeId: string;
  /** By project id, the papers chosen as material for the paper workshop. */
  taskPapers: Record<string, string[]>;
}

export const useProjects = create<Projects>(() => ({ projects: [], activeId: "", taskPapers: {} }));

const selectActive = ({ projects, activeId }: Projects) => projects.find((project) => project.projectId === activeId);

export const useActiveProject = () => useProjects(selectActive);
export const activeProject = () => selectActive(useProjects.getState());
export const useTaskPaperIds = (projectId: string) => useProjects((state) => state.taskPapers[projectId] ?? NO_PAPERS);

async function listOrCreateProjects(listed: Promise<ResearchProject[]>): Promise<ResearchProject[]> {
  try {
    const projects = await listed;
    return projects.length > 0 ? projects : [await createResearchProject({ name: DEFAULT_PROJECT_NAME })];
  } catch {
    return [projectRecord({ projectId: "proj-default", name: DEFAULT_PROJECT_NAME })];
  }
}

/** `listed` is the core's list, when it has been asked for already. */
export async function loadProjects(listed = listResearchProjects()) {
  const projects = await listOrCreateProjects(listed);
  const remembered = storedActiveProjectId.read();
  const active = projects.find((project) => project.projectId === remembered) ?? projects[0];
  useProjects.setState({ projects, activeId: active?.projectId ?? "", taskPapers: storedTaskPapers.read() });
}

export function activateProject(projectId: string) {
  useProjects.setState({ activeId: projectId });
  storedActiveProjectId.write(projectId);
}

/** Puts a project that the core has stored first in the list and makes it active. */
export function adoptProject(project: ResearchProject) {
  const others = useProjects.getState().projects.filter(({ projectId }) => projectId !== project.projectId);
  useProjects.setState({ projects: [project, ...others] });
  activateProject(project.projectId);
}

/** Drops a project that the core has deleted, and makes the first of the others active. */
export function forgetProject(projectId: string) {
  const projects = useProjects.getState().projects.filter((project) => project.projectId !== projectId);
  if (projects[0]) activateProject(projects[0].projectId);
  useProjects.setState({ projects });
  setTaskPapers(projectId, []);
}

export function setTaskPapers(projectId: string, paperIds: string[]) {
  const taskPapers = { ...useProjects.getState().taskPapers, [projectId]: unique(paperIds) };
  if (paperIds.length === 0) delete taskPapers[projectId];
  useProjects.setState({ taskPapers });
  storedTaskPapers.write(taskPapers);
}

export function taskPaperIds(projectId: string): string[] {
  return useProjects.getState().taskPapers[projectId] ?? NO_PAPERS;
}

function dropTaskPapers(projectId: string, gone: Set<string>) {
  setTaskPapers(
    projectId,
    taskPaperIds(projectId).filter((id) => !gone.has(id)),
  );
}

function setAssignedPapers(projectId: string, assignedPaperIds: string[]) {
  useProjects.setState(({ projects }) => ({
    projects: projects.map((project) => (project.projectId === projectId ? { ...project, assignedPaperIds } : project)),
  }));
}

const inAssignmentOrder = createQueue();

/** Adds papers to a project or removes them. Changes reach the core in the order they were made. */
export function assignProjectPapers(projectId: string, paperIds: string[], assigned: boolean) {
  return inAssignmentOrder(async () => {
    setAssignedPapers(projectId, await setProjectPapers(projectId, paperIds, assigned));
    if (!assigned) dropTaskPapers(projectId, new Set(paperIds));
  });
}

/** The core takes a deleted paper out of every project; this does the same to the page's copy. */
export function forgetProjectPapers(gone: Set<string>) {
  for (const { projectId, assignedPaperIds } of useProjects.getState().projects) {
    setAssignedPapers(
      projectId,
      assignedPaperIds.filter((id) => !gone.has(id)),
    );
    dropTaskPapers(projectId, gone);
  }
}

/** Remembers in the project's record the folder of the deck that its slide stage works on. Failing, it says so. */
export async function setProjectDeck(projectId: string, pptDeckId: string | null) {
  const project = useProjects.getState().projects.find((entry) => entry.projectId === projectId);
  if (!project || project.pptDeckId === pptDeckId) return;
  let stored: ResearchProject;
  try {
    stored = await updateResearchProject({ ...project, pptDeckId });
  } catch (error) {
    return reportError("保存课题的幻灯片失败", error);
  }
  useProjects.setState(({ projects }) => ({
    projects: projects.map((entry) => (entry.projectId === projectId ? stored : entry)),
  }));
}
