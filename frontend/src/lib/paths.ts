// Paths as text, separated by "/". Nothing here touches the disk.

export function withoutTrailingSlashes(path: string): string {
  return path.replace(/\/+$/, "");
}

/** The last component; empty for the root. */
export function baseName(path: string): string {
  return withoutTrailingSlashes(path).split("/").pop() ?? "";
}

/** Everything before the last component; empty for a bare name. */
export function parentPath(path: string): string {
  return withoutTrailingSlashes(path).split("/").slice(0, -1).join("/");
}

/** Empty parts are left out, so that the empty text can stand for the top of a relative tree. */
export function joinPath(...parts: string[]): string {
  return parts.filter(Boolean).join("/");
}

/** In lower case and without the dot; empty when there is none. */
export function extensionOf(path: string): string {
  return /\.([^./]+)$/.exec(path)?.[1]?.toLowerCase() ?? "";
}

/** Whether `path` is `folder` itself or lies below it. */
export function isWithin(path: string, folder: string): boolean {
  return path === folder || path.startsWith(`${folder}/`);
}

/** Without "." components, and with each ".." applied as far as there is something to leave. */
export function tidyPath(path: string): string {
  const kept: string[] = [];
  for (const part of path.split("/")) {
    if (part === ".." && kept.length > 0 && kept.at(-1) !== "..") kept.pop();
    else if (part !== "" && part !== ".") kept.push(part);
  }
  return (path.startsWith("/") ? "/" : "") + kept.join("/");
}

/**
 * The core keeps only ASCII letters, digits, "_" and "-" in the name of a folder that it makes, so names that differ
 * only in other characters would meet in one folder. This gives such a name a random mark of its own.
 */
export function withRandomMark(folderName: string): string {
  return `${folderName}-${crypto.randomUUID().slice(0, 6)}`;
}
