// The slide fonts that the build carries under /ppt-fonts/: each face's files from its installed font package, and the
// manifest that tells the slide tools which file holds which characters. The packages already cut the large Chinese
// faces into subsets by code point, so each subset becomes one numbered shard; nothing is fetched at build time.
// A face whose package is not installed is left out of the manifest (see the README).

import { existsSync, readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join } from "node:path";

type Role = "latin" | "sans" | "serif" | "kai" | "fangsong" | "display";

interface FaceSource {
  id: string;
  family: string;
  aliases: string[];
  labelZh: string;
  role: Role;
  /** The package and the style sheet in it whose rules list the face's files. */
  fontPackage: string;
  sheet: string;
  weight: string;
  style: "normal" | "italic";
  alwaysInclude?: true;
  defaultCjkFallback?: true;
}

const FACES: FaceSource[] = [
  {
    id: "space-grotesk",
    family: "Space Grotesk",
    aliases: ["Space Grotesk Variable"],
    labelZh: "Space Grotesk（拉丁无衬线）",
    role: "latin",
    fontPackage: "@fontsource/space-grotesk",
    sheet: "400.css",
    weight: "400",
    style: "normal",
    alwaysInclude: true,
  },
  {
    id: "instrument-serif",
    family: "Instrument Serif",
    aliases: [],
    labelZh: "Instrument Serif（拉丁衬线）",
    role: "latin",
    fontPackage: "@fontsource/instrument-serif",
    sheet: "400.css",
    weight: "400",
    style: "normal",
    alwaysInclude: true,
  },
  {
    id: "instrument-serif-italic",
    family: "Instrument Serif",
    aliases: [],
    labelZh: "Instrument Serif Italic",
    role: "latin",
    fontPackage: "@fontsource/instrument-serif",
    sheet: "400-italic.css",
    weight: "400",
    style: "italic",
    alwaysInclude: true,
  },
  {
    id: "noto-sans-sc",
    family: "Noto Sans SC",
    aliases: ["Noto Sans SC Variable", "Source Han Sans SC", "Source Han Sans CN", "思源黑体"],
    labelZh: "思源黑体",
    role: "sans",
    fontPackage: "@fontsource/noto-sans-sc",
    sheet: "400.css",
    weight: "400",
    style: "normal",
    defaultCjkFallback: true,
  },
  {
    id: "noto-serif-sc",
    family: "Noto Serif SC",
    aliases: ["Noto Serif SC Variable", "Source Han Serif SC", "Source Han Serif CN", "思源宋体", "Songti SC"],
    labelZh: "思源宋体",
    role: "serif",
    fontPackage: "@fontsource/noto-serif-sc",
    sheet: "400.css",
    weight: "400",
    style: "normal",
  },
  {
    id: "lxgw-wenkai",
    family: "LXGW WenKai Screen",
    aliases: ["LXGW WenKai", "霞鹜文楷", "霞鹜文楷屏幕阅读版", "Kaiti SC"],
    labelZh: "霞鹜文楷（屏幕版）",
    role: "kai",
    fontPackage: "@fontsource/lxgw-wenkai",
    // The package has no regular weight; a slide asking for 400 is given the nearest one, 500.
    sheet: "500.css",
    weight: "500",
    style: "normal",
  },
  {
    id: "zcool-xiaowei",
    family: "ZCOOL XiaoWei",
    aliases: ["站酷小薇体", "站酷小薇LOGO体", "xiaowei"],
    labelZh: "站酷小薇体",
    role: "serif",
    fontPackage: "@fontsource/zcool-xiaowei",
    sheet: "400.css",
    weight: "400",
    style: "normal",
  },
];

export type CodePointRange = [number, number];

export interface Shard {
  file: string;
  ranges: CodePointRange[];
  unicodeRangeCss: string;
}

export interface FontManifest {
  version: 1;
  faces: (Omit<FaceSource, "fontPackage" | "sheet"> & { license: "OFL-1.1"; shards: Shard[] })[];
}

/** One served file: its path below /ppt-fonts/ and where the build reads it. */
export interface FontFile {
  name: string;
  source: string;
}

/** "U+4e00-4e0f,U+3000" as sorted, merged inclusive ranges. */
export function parseUnicodeRange(css: string): CodePointRange[] {
  const ranges = css
    .split(",")
    .map((part) => part.trim().replace(/^U\+/i, ""))
    .filter(Boolean)
    .map((part): CodePointRange => {
      const [from, to = from] = part.split("-").map((hex) => Number.parseInt(hex!, 16));
      return [from!, to!];
    })
    .sort((a, b) => a[0] - b[0]);
  const merged: CodePointRange[] = [];
  for (const range of ranges) {
    const last = merged.at(-1);
    if (last && range[0] <= last[1] + 1) last[1] = Math.max(last[1], range[1]);
    else merged.push([...range]);
  }
  return merged;
}

export const unicodeRangeCss = (ranges: CodePointRange[]) =>
  ranges.map(([from, to]) => (from === to ? `U+${hex(from)}` : `U+${hex(from)}-${hex(to)}`)).join(",");

const hex = (codePoint: number) => codePoint.toString(16).toUpperCase().padStart(4, "0");

/** The woff2 file and unicode range of each @font-face rule in a package's style sheet. */
export function sheetSubsets(css: string): { woff2: string; ranges: CodePointRange[] }[] {
  return [...css.matchAll(/@font-face\s*{([^}]*)}/g)].flatMap(([, body]) => {
    const woff2 = /url\(\.\/files\/([^)]+\.woff2)\)/.exec(body!)?.[1];
    if (!woff2) return [];
    return [{ woff2, ranges: parseUnicodeRange(/unicode-range:\s*([^;]+);/.exec(body!)?.[1] ?? "") }];
  });
}

function packageFolder(name: string): string | null {
  try {
    return dirname(createRequire(import.meta.url).resolve(`${name}/package.json`));
  } catch {
    return null;
  }
}

/**
 * A face in one file without a range is whole and named after the face; the subsets of a larger face are numbered in
 * the order of their first code point.
 */
function shardsOf(id: string, subsets: { ranges: CodePointRange[] }[]): Shard[] {
  if (subsets.length === 1 && subsets[0]!.ranges.length === 0)
    return [{ file: `${id}.woff2`, ranges: [], unicodeRangeCss: "" }];
  subsets.sort((a, b) => (a.ranges[0]?.[0] ?? 0) - (b.ranges[0]?.[0] ?? 0));
  return subsets.map(({ ranges }, index) => ({
    file: `${id}/${String(index + 1).padStart(3, "0")}.woff2`,
    ranges,
    unicodeRangeCss: unicodeRangeCss(ranges),
  }));
}

/** The manifest and the files that it names, from the installed packages. */
export function slideFonts(): { manifest: FontManifest; files: FontFile[] } {
  const files: FontFile[] = [];
  const faces: FontManifest["faces"] = [];
  for (const { fontPackage, sheet, ...face } of FACES) {
    const folder = packageFolder(fontPackage);
    if (!folder || !existsSync(join(folder, sheet))) continue;
    const subsets = sheetSubsets(readFileSync(join(folder, sheet), "utf8"));
    const shards = shardsOf(face.id, subsets);
    for (const [index, { woff2 }] of subsets.entries()) {
      files.push({ name: shards[index]!.file, source: join(folder, "files", woff2) });
    }
    faces.push({ ...face, license: "OFL-1.1", shards });
  }
  return { manifest: { version: 1, faces }, files };
}
