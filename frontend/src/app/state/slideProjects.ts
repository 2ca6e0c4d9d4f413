// The paper projects opened for slides, remembered across starts: the slide stage works in the folder of the active
// one. Opening a paper project moves it to the front of the list (one entry per folder) and asks the stage to start
// on its deck.

import { create } from "zustand";
import { isRecord } from "@/lib/values";
import { storedJson } from "@/storage/stored";

export interface SlidePaperProject {
  workspace_dir: string;
  main_file: string;
  compiler?: string | null;
  researchProjectId?: string;
}

interface Remembered {
  projects: SlidePaperProject[];
  active: string | null;
}

const LIMIT = 20;

function readRemembered(raw: unknown): Remembered {
  if (!isRecord(raw)) return { projects: [], active: null };
  const projects = (Array.isArray(raw.projects) ? raw.projects : []).filter(
    (entry): entry is SlidePaperProject =>
      isRecord(entry) && typeof entry.workspace_dir === "string" && typeof entry.main_file === "string",
  );
  const active = typeof raw.active === "string" && projects.some(({ workspace_dir }) => workspace_dir === raw.active);
  return { projects, active: active ? (raw.active as string) : null };
}

const stored = storedJson("orvanta-active-paper-ppt", readRemembered);

interface SlideProjectsState extends Remembered {
  /** The folder whose deck should be generated when the stage next looks; cleared once it has. */
  generate: string | null;
}

/** The remembered active project is shown again at start, without generating anything. */
export const useSlideProjects = create<SlideProjectsState>(() => ({ ...stored.read(), generate: null }));

useSlideProjects.subscribe(({ projects, active }) => stored.write({ projects, active }));

export function rememberSlideProject(project: SlidePaperProject, generate: boolean) {
  const { projects } = useSlideProjects.getState();
  const others = projects.filter(({ workspace_dir }) => workspace_dir !== project.workspace_dir);
  useSlideProjects.setState({
    projects: [project, ...others].slice(0, LIMIT),
    active: project.workspace_dir,
    generate: generate ? project.workspace_dir : null,
  });
}

/**
 * The paper project that the research project's slide stage shows: the active one when it is the project's, else the
 * one that the project's record names as its deck.
 */
export function activeSlideProject(
  researchProjectId: string,
  pptDeckId: string | null = null,
): SlidePaperProject | null {
  const { projects, active } = useSlideProjects.getState();
  const ours = (folder: string | null) =>
    projects.find(
      ({ workspace_dir, researchProjectId: owner }) =>
        workspace_dir === folder && (!owner || owner === researchProjectId),
    ) ?? null;
  return ours(active) ?? ours(pptDeckId);
}

/** Leaves the paper project: the stage works in the research project's own folder again. */
export const closeSlideProject = () => useSlideProjects.setState({ active: null, generate: null });

/** Takes the request to generate the deck of `folder`, once. */
export function takeGeneration(folder: string): boolean {
  if (useSlideProjects.getState().generate !== folder) return false;
  useSlideProjects.setState({ generate: null });
  return true;
}
