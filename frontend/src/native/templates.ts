// Writing templates. `projectPath` must name the open project.

import { invoke } from "./bridge";

/** A catalogue entry, or a ZIP file of the user's. */
export type TemplateSource = { id: string } | { zipPath: string };

export interface FormattingCopy {
  /** Absolute path of the copy. */
  workspace: string;
  /** Its name inside the project: "formatted-" and 12 hexadecimal digits. */
  folder: string;
  mainFile: string;
  templateFile: string;
}

/** Ids of the downloadable templates that are available offline. */
export const listCachedTemplates = () => invoke<string[]>("writing_template_cache");

/** The whole .docx of a Word entry of the catalogue, in base64. */
export const fetchWordTemplate = (id: string) => invoke<string>("writing_template_word", { id });

/** Gives the main file's path relative to the project. */
export const importLatexTemplate = (projectPath: string, source: TemplateSource, referenceOnly = false) =>
  invoke<string>("writing_template_import_latex", { projectPath, ...source, referenceOnly });

/** Copies the project for adapting `sourceFile`; `templateContent` stands in for the catalogue entry when given. */
export const prepareLatexTemplate = (
  projectPath: string,
  sourceFile: string,
  templateId: string,
  templateContent: string | null = null,
) => invoke<FormattingCopy>("writing_template_prepare_latex", { projectPath, sourceFile, templateId, templateContent });

/** Records which file is the main manuscript. */
export const selectPaper = (projectPath: string, mainFile: string, compiler: string | null = null) =>
  invoke("writing_template_select_paper", { projectPath, mainFile, compiler });
