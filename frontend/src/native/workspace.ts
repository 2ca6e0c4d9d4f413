// The workspace folder of a research project: making it, listing it, and its files by workspace-relative path.

import { invoke } from "./bridge";
import type { IntegrityReport } from "./manuscript";

export interface WorkspaceFile {
  rel_path: string;
  name: string;
  size_bytes: number;
  modified_ms: number;
}

interface ManuscriptEntry {
  number: string;
  page: number;
  destination?: string;
  file?: string;
  line?: number;
}

export interface ManuscriptFigure extends ManuscriptEntry {
  label: string;
  caption?: string;
}

export interface ManuscriptSection extends ManuscriptEntry {
  title: string;
}

export interface WorkspaceInventory {
  workspace_protocol_version: number;
  workspace_dir: string;
  brief_content: string;
  plan_content: string;
  bib_rel_path: string | null;
  bib_content: string;
  main_tex_rel_path: string | null;
  main_tex_path: string | null;
  main_tex_content: string;
  manuscript_preview_content: string;
  manuscript_figures: ManuscriptFigure[];
  manuscript_sections: ManuscriptSection[];
  compiled_pdf_path: string | null;
  compiled_pdf_modified_ms: number | null;
  data_files: WorkspaceFile[];
  script_files: WorkspaceFile[];
  figure_files: WorkspaceFile[];
  note_files: WorkspaceFile[];
  manuscript_files: WorkspaceFile[];
  /** The .tex files that hold a \documentclass line. */
  manuscript_roots: string[];
  artifact_files: WorkspaceFile[];
  custom_skills: string[];
  integrity: IntegrityReport;
}

export interface NewProjectDirectory {
  /** Null for the folder that the application manages. */
  parentDir: string | null;
  folderName: string;
  projectName: string;
  scaffoldStandard: boolean;
}

/** Refuses a folder that exists. The new folder becomes the open project. */
export const createProjectDirectory = (request: NewProjectDirectory) =>
  invoke<WorkspaceInventory>("opencode_create_project_directory", request);

/** Makes the project's folder if need be; it becomes the open project and the agent tools' workspace. */
export const ensureProjectWorkspace = (project: { projectId: string; name: string; workspaceDir: string | null }) =>
  invoke<WorkspaceInventory>("opencode_ensure_project_workspace", {
    projectId: project.projectId,
    projectName: project.name,
    customDir: project.workspaceDir,
    scaffoldStandard: false,
  });

export const ensureDefaultWorkspace = () => invoke<string>("workspace_ensure_default");
export const prepareWordWorkspace = (workspaceId: string, content: string) =>
  invoke<string>("opencode_prepare_word_workspace", { workspaceId, content });

export const listInventory = (workspaceDir: string, sessionMainFile: string | null = null) =>
  invoke<WorkspaceInventory>("opencode_list_workspace_inventory", { workspaceDir, sessionMainFile });

export const readWorkspaceFile = (workspaceDir: string, relPath: string) =>
  invoke<string>("opencode_read_workspace_file", { workspaceDir, relPath });
export const readWorkspaceDataUrl = (workspaceDir: string, relPath: string) =>
  invoke<string>("opencode_read_workspace_binary_base64", { workspaceDir, relPath });

/** Both writers give the relative path under which the file was stored. */
export const writeWorkspaceFile = (workspaceDir: string, relPath: string, content: string) =>
  invoke<string>("opencode_write_workspace_file", { workspaceDir, relPath, content });
export const writeWorkspaceBinary = (workspaceDir: string, relPath: string, base64Data: string) =>
  invoke<string>("opencode_write_workspace_binary", { workspaceDir, relPath, base64Data });

export const openWorkspaceFileExternally = (workspaceDir: string, relPath: string) =>
  invoke<string>("opencode_open_workspace_file_external", { workspaceDir, relPath });
export const importSkill = (workspaceDir: string, skillName: string, markdownContent: string) =>
  invoke<string>("opencode_import_skill_md", { workspaceDir, skillName, markdownContent });

const FILE_LISTS = ["manuscript", "note", "data", "script", "figure", "artifact"] as const;

export const inventoryEntries = (inventory: WorkspaceInventory) =>
  FILE_LISTS.flatMap((list) => inventory[`${list}_files`]);

/** The relative paths of all the files that an inventory lists. */
export const inventoryFiles = (inventory: WorkspaceInventory) =>
  inventoryEntries(inventory).map((file) => file.rel_path);
