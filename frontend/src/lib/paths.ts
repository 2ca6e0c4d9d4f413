// Paths as text, separated by "/". Nothing here touches the disk.

export function withoutTrailingSlashes(path: string): string {
  return path.replace(/\/+$/, "");
}

/** The last component; empty for the root. */
export function baseName(path: string): string {
  return withoutTrailingSlashes(path).split("/").pop() ?? "";
}
