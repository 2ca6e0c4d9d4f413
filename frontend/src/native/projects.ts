// Research projects with their paper blueprints and claim ledgers. Times are Unix seconds.

import { invoke } from "./bridge";

export interface ResearchProject {
  projectId: string;
  name: string;
  createdAt: number;
  updatedAt: number;
  workspaceDir: string | null;
  libraryCollectionId: string | null;
  assignedPaperIds: string[];
  exploreSessionIds: string[];
  wordDocId: string | null;
  reviewSessionId: string | null;
  pptDeckId: string | null;
  autopaperBlueprintId: string | null;
}

export interface NewResearchProject {
  name: string;
  projectId?: string;
  workspaceDir?: string;
}

export interface PaperBlueprint {
  id: string;
  projectId: string;
  track: string;
  targetFormat: string;
  stage: string;
  mode: string;
  blueprintJson: string;
  createdAt: number;
  updatedAt: number;
}

export interface ClaimEntry {
  claimId: string;
  blueprintId: string;
  sectionId: string;
  sentenceSnippet: string;
  evidenceType: string;
  refIds: string[];
  scriptLogRef: string | null;
  verificationStatus: string;
  updatedAt: number;
}

export const listResearchProjects = () => invoke<ResearchProject[]>("library_list_research_projects");
export const createResearchProject = (input: NewResearchProject) =>
  invoke<ResearchProject>("library_create_research_project", { input });
/** Replaces the whole record, or inserts it when its id is new. */
export const updateResearchProject = (project: ResearchProject) =>
  invoke<ResearchProject>("library_update_research_project", { project });
export const deleteResearchProject = (projectId: string) => invoke("library_delete_research_project", { projectId });
export const openProjectFolder = (projectId: string) => invoke("library_open_project_folder", { projectId });
/** Gives the project's paper ids after the change. */
export const setProjectPapers = (projectId: string, paperIds: string[], assigned: boolean) =>
  invoke<string[]>("library_set_project_papers", { projectId, paperIds, assigned });

export const listBlueprints = (projectId: string | null = null) =>
  invoke<PaperBlueprint[]>("library_list_paper_blueprints", { projectId });
export const getBlueprint = (blueprintId: string) =>
  invoke<PaperBlueprint | null>("library_get_paper_blueprint", { blueprintId });
export const saveBlueprint = (blueprint: PaperBlueprint) =>
  invoke<PaperBlueprint>("library_save_paper_blueprint", { blueprint });

export const listClaims = (blueprintId: string) => invoke<ClaimEntry[]>("library_list_claim_ledger", { blueprintId });
export const upsertClaims = (blueprintId: string, claims: ClaimEntry[]) =>
  invoke<ClaimEntry[]>("library_upsert_claim_ledger", { blueprintId, claims });
