// Views of a workspace's file lists: as a tree, as figures in several formats, and the claims of its ledger.

import { fileKind, isFolder } from "@/files/tree";
import { baseName, extensionOf, parentPath } from "@/lib/paths";
import { isRecord, parseJson } from "@/lib/values";
import type { FileNode } from "@/native/files";
import { inventoryFiles, type WorkspaceInventory } from "@/native/workspace";
import { fields, listOf, oneOf, text } from "@/storage/stored";

/** Whether a file is shown as a picture or as pages rather than as text. */
export const isPreviewed = (path: string) => ["image", "pdf"].includes(fileKind(path));

const foldersFirst = (a: FileNode, b: FileNode) =>
  Number(isFolder(b)) - Number(isFolder(a)) || a.name.localeCompare(b.name, "zh-CN", { numeric: true });

export function treeOf(paths: string[]): FileNode[] {
  const top: FileNode[] = [];
  const folders = new Map([["", top]]);
  function childrenOf(path: string): FileNode[] {
    if (!folders.has(path)) {
      const children: FileNode[] = [];
      folders.set(path, children);
      childrenOf(parentPath(path)).push({ name: baseName(path), path, type: "directory", children });
    }
    return folders.get(path)!;
  }
  for (const path of paths) childrenOf(parentPath(path)).push({ name: baseName(path), path, type: "file" });
  for (const children of folders.values()) children.sort(foldersFirst);
  return top;
}

/** One figure: its files in every format, and the scripts of the same name that draw it. */
export interface FigureGroup {
  name: string;
  files: string[];
  /** A picture that the page can show. */
  preview?: string;
}

const withoutExtension = (path: string) => path.slice(0, path.length - extensionOf(path).length).replace(/\.$/, "");

export function figureGroups(inventory: WorkspaceInventory): FigureGroup[] {
  const groups = new Map<string, string[]>();
  for (const { rel_path } of inventory.figure_files) {
    const stem = withoutExtension(rel_path);
    groups.set(stem, [...(groups.get(stem) ?? []), rel_path]);
  }
  const scripts = inventory.script_files.map((file) => file.rel_path);
  return [...groups].map(([stem, files]) => ({
    name: baseName(stem),
    files: [...files, ...scripts.filter((script) => baseName(withoutExtension(script)) === baseName(stem))],
    preview: files.find((file) => fileKind(file) === "image"),
  }));
}

/** A file that a tool has named by any path, as the workspace lists it. */
export function locateFile(inventory: WorkspaceInventory | null, named: string): string {
  const files = inventory ? inventoryFiles(inventory) : [];
  const matches = files.filter((file) => `/${named}`.endsWith(`/${file}`));
  return matches.sort((a, b) => b.length - a.length)[0] ?? named;
}

export const CLAIM_LEDGER = ".nerith/state/claim_ledger.json";

const readClaim = fields({
  id: text,
  claim: text,
  status: oneOf("unverified", "supported", "partial", "contradicted"),
  source: text,
  locator: text,
  excerpt: text,
  artifact_path: text,
  limitations: text,
});

export type Claim = ReturnType<typeof readClaim>;

export function claimsOf(ledger: string): Claim[] {
  return fields({ claims: listOf(isRecord) })(parseJson(ledger)).claims.map(readClaim);
}
