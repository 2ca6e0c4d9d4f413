// Pictures that a slide names by a path in the workspace become data addresses, because neither the preview frame nor
// the exported presentation may reach a file.

const IMAGE_REFERENCE = /(<image\b[^>]*?\s(?:xlink:)?href\s*=\s*)(["'])([^"']+)\2/gi;

/** The paths, relative to the deck folder, of the local pictures that the markup names. */
export function picturePaths(markup: string, slidePath: string): string[] {
  const paths = new Set<string>();
  for (const match of markup.matchAll(IMAGE_REFERENCE)) {
    const path = resolvePicture(match[3]!, slidePath);
    if (path) paths.add(path);
  }
  return [...paths];
}

/** The deck-relative path of a reference, or null for one that is inline, online or outside the deck. */
export function resolvePicture(reference: string, slidePath: string): string | null {
  if (/^(data:|[a-z][a-z0-9+.-]*:|\/|#)/i.test(reference)) return null;
  const parts = slidePath.split("/").slice(0, -1);
  for (const part of reference.replace(/\\/g, "/").split("/")) {
    if (part === "..") {
      if (parts.length === 0) return null;
      parts.pop();
    } else if (part && part !== ".") parts.push(part);
  }
  return parts.join("/");
}

export function inlinePictures(markup: string, slidePath: string, dataUrls: Map<string, string>): string {
  return markup.replace(IMAGE_REFERENCE, (whole, head: string, quote: string, reference: string) => {
    const path = resolvePicture(reference, slidePath);
    const url = path && dataUrls.get(path);
    return url ? `${head}${quote}${url}${quote}` : whole;
  });
}
