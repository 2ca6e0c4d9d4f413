// Walking a tree of files, and telling kinds of file apart by name.

import { BookMarked, File, FileCode, FileImage, FileText, FileType, type LucideIcon } from "lucide-react";
import { extensionOf } from "@/lib/paths";
import type { FileNode } from "@/native/files";

export type FileKind = "tex" | "bib" | "code" | "image" | "pdf" | "other";

const EXTENSIONS: [FileKind, string[]][] = [
  ["tex", ["tex", "ltx"]],
  ["bib", ["bib"]],
  ["code", ["sty", "cls", "bst", "tikz", "py", "r", "jl", "m", "sh", "json", "yaml", "yml"]],
  ["image", ["png", "jpg", "jpeg", "gif", "webp", "bmp", "svg"]],
  ["pdf", ["pdf"]],
];

export const FILE_ICONS: Record<FileKind, LucideIcon> = {
  tex: FileText,
  bib: BookMarked,
  code: FileCode,
  image: FileImage,
  pdf: FileType,
  other: File,
};

export function fileKind(path: string): FileKind {
  const extension = extensionOf(path);
  return EXTENSIONS.find(([, extensions]) => extensions.includes(extension))?.[0] ?? "other";
}

export const isFolder = (node: FileNode) => node.type === "directory";

/** Each folder followed by its contents. The contents of a folder that `enters` turns down are left out. */
export function flattenTree(
  nodes: readonly FileNode[],
  enters: (folder: FileNode) => boolean = () => true,
): FileNode[] {
  return nodes.flatMap((node) =>
    node.children && enters(node) ? [node, ...flattenTree(node.children, enters)] : node,
  );
}
