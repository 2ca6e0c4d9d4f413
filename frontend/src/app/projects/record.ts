// The rules for a research project's id, name and folder, checked before anything is made on disk.

import { withoutTrailingSlashes, withRandomMark } from "@/lib/paths";
import { isFiniteNumber, isStringArray, unique } from "@/lib/values";
import type { ResearchProject } from "@/native/projects";

const MAX_FOLDER_NAME = 40;

/** No time in seconds is this large, and none in milliseconds this small. */
const FIRST_MILLISECOND_TIME = 1e11;

export const nowInSeconds = () => Math.floor(Date.now() / 1000);

/** Project packages give their times in milliseconds; the core keeps seconds. Without a time it is now. */
export function toSeconds(time: unknown): number {
  if (!isFiniteNumber(time)) return nowInSeconds();
  return Math.floor(time >= FIRST_MILLISECOND_TIME ? time / 1000 : time);
}

function safeText(label: string, value: string): string {
  const trimmed = value.trim();
  if (!trimmed) throw new Error(`${label}不能为空`);
  if (/\0|\.\.|[/\\]/.test(trimmed)) throw new Error(`${label}包含非法路径穿越或分隔符字符`);
  return trimmed;
}

export function safeFolder(path: string | null): string | null {
  if (path && /\0|\.\./.test(path)) throw new Error("工作区路径禁止包含路径穿越片段 (..)");
  return path?.trim() || null;
}

const optionalText = (value: unknown) => (typeof value === "string" ? value : null);
const idList = (value: unknown) => (isStringArray(value) ? unique(value) : []);

/** A complete, checked record from whichever fields are given; without an id it gets a new one. */
export function projectRecord(given: { name: string; projectId?: string } & Record<string, unknown>): ResearchProject {
  return {
    projectId: safeText("研究项目 ID", given.projectId ?? `proj-${crypto.randomUUID().slice(0, 8)}`),
    name: safeText("研究项目名称", given.name),
    createdAt: toSeconds(given.createdAt),
    updatedAt: toSeconds(given.updatedAt),
    workspaceDir: safeFolder(optionalText(given.workspaceDir)),
    libraryCollectionId: optionalText(given.libraryCollectionId),
    assignedPaperIds: idList(given.assignedPaperIds),
    exploreSessionIds: idList(given.exploreSessionIds),
    wordDocId: optionalText(given.wordDocId),
    reviewSessionId: optionalText(given.reviewSessionId),
    pptDeckId: optionalText(given.pptDeckId),
    autopaperBlueprintId: optionalText(given.autopaperBlueprintId),
  };
}

/** The name of the folder that is made for a project of this name. One that the core would change gets a mark. */
export function folderNameFor(name: string): string {
  const folderName = name.replace(/[^\w\u4e00-\u9fa5-]+/g, "_").slice(0, MAX_FOLDER_NAME) || "project";
  return /^[\w-]+$/.test(folderName) ? folderName : withRandomMark(folderName);
}

export function normalizeFolder(path: string): string {
  return withoutTrailingSlashes(path.replaceAll("\\", "/"));
}
