// The @font-face rules that make a slide's SVG show in the fonts it names, with no font file beside it: the faces the
// slide asks for, cut down to the shards that hold its characters, each inlined as a base64 source. Previews and the
// exported presentation both use it, so they look the same offline.

import { base64OfBytes } from "@/lib/dataUrl";

export interface FontShard {
  file: string;
  ranges: [number, number][];
  unicodeRangeCss: string;
}

export interface FontFace {
  id: string;
  family: string;
  aliases: string[];
  weight: string;
  style: string;
  alwaysInclude?: boolean;
  defaultCjkFallback?: boolean;
  shards: FontShard[];
}

/** How the font files are reached; the page's own origin serves them under /ppt-fonts/. */
export interface FontSource {
  manifest: () => Promise<{ faces?: FontFace[] } | null>;
  file: (name: string) => Promise<ArrayBuffer>;
}

/** The Latin faces that every slide gets when the manifest cannot be read. */
const LATIN_FALLBACK: FontFace[] = [
  { id: "space-grotesk", family: "Space Grotesk", weight: "300 700", style: "normal" },
  { id: "instrument-serif", family: "Instrument Serif", weight: "400", style: "normal" },
  { id: "instrument-serif-italic", family: "Instrument Serif", weight: "400", style: "italic" },
].map((face) => ({ ...face, aliases: [], shards: [{ file: `${face.id}.woff2`, ranges: [], unicodeRangeCss: "" }] }));

const CJK = /[\u3400-\u9fff\uf900-\ufaff\u3000-\u303f\uff00-\uffef]/;
const CJK_EXTRAS = "0123456789/·—–，。、；：（）「」《》%+-=×÷";
const ASCII_NAME = /^[a-z0-9\s-]+$/;

/** Whether `name` occurs in the lower-cased `text`; a plain Latin name only as a whole word. */
export function mentions(text: string, name: string): boolean {
  const needle = name.toLowerCase();
  if (!ASCII_NAME.test(needle)) return text.includes(needle);
  for (let at = text.indexOf(needle); at >= 0; at = text.indexOf(needle, at + 1)) {
    const before = text[at - 1] ?? "";
    const after = text[at + needle.length] ?? "";
    if (!/[a-z0-9-]/.test(before) && !/[a-z0-9-]/.test(after)) return true;
  }
  return false;
}

interface Choice {
  face: FontFace;
  names: string[];
}

export function chooseFaces(faces: FontFace[], styleText: string, markup: string): Choice[] {
  const text = `${styleText}\n${markup}`.toLowerCase();
  const chosen: Choice[] = [];
  let byName = false;
  for (const face of faces) {
    const names = [face.family, ...face.aliases].filter((name) => mentions(text, name));
    if (names.length > 0 && !face.alwaysInclude) byName = true;
    if (face.alwaysInclude || names.length > 0) chosen.push({ face, names: [...new Set([face.family, ...names])] });
  }
  if (!byName && CJK.test(markup)) {
    for (const face of faces.filter((face) => face.defaultCjkFallback)) chosen.push({ face, names: [face.family] });
  }
  return chosen;
}

const ENTITIES: Record<string, string> = { nbsp: "\u00a0", amp: "&", lt: "<", gt: ">", quot: '"' };

function decodeEntity(entity: string): string {
  const numeric = /^#(x[0-9a-f]+|[0-9]+)$/i.exec(entity);
  if (!numeric) return ENTITIES[entity] ?? "";
  const body = numeric[1]!;
  const code = body[0] === "x" || body[0] === "X" ? Number.parseInt(body.slice(1), 16) : Number(body);
  return code >= 1 && code <= 0x10ffff ? String.fromCodePoint(code) : "";
}

/** The distinct code points of the markup's visible text, ascending. */
export function textCodePoints(markup: string): number[] {
  const text = markup
    .replace(/<(style|script)\b[\s\S]*?<\/\1\s*>/gi, "")
    .replace(/<[^>]*>/g, "")
    .replace(/&([a-z]+|#x[0-9a-f]+|#[0-9]+);/gi, (_, entity: string) => decodeEntity(entity));
  const points = new Set<number>();
  for (const char of CJK.test(markup) ? text + CJK_EXTRAS : text) {
    const code = char.codePointAt(0)!;
    if (code > 0x20) points.add(code);
  }
  return [...points].sort((a, b) => a - b);
}

function covers(ranges: [number, number][], code: number): boolean {
  let [low, high] = [0, ranges.length - 1];
  while (low <= high) {
    const middle = (low + high) >> 1;
    const [from, to] = ranges[middle]!;
    if (code < from) high = middle - 1;
    else if (code > to) low = middle + 1;
    else return true;
  }
  return false;
}

export function neededShards(face: FontFace, codePoints: number[]): FontShard[] {
  if (face.alwaysInclude) return face.shards;
  return face.shards.filter(({ ranges }) => ranges.length === 0 || codePoints.some((code) => covers(ranges, code)));
}

function fontFaceRule(name: string, face: FontFace, shard: FontShard, source: string): string {
  const declarations = [
    `font-family:"${name.replace(/["\\]/g, "")}"`,
    `src:url(${source}) format("woff2")`,
    `font-weight:${face.weight}`,
    `font-style:${face.style}`,
    "font-display:block",
    ...(shard.unicodeRangeCss ? [`unicode-range:${shard.unicodeRangeCss}`] : []),
  ];
  return `@font-face{${declarations.join(";")}}`;
}

/** Remembers the manifest and every inline source for the life of the page; a failure is remembered too. */
export class FontEmbedder {
  private manifest: Promise<FontFace[]> | null = null;
  private readonly sources = new Map<string, Promise<string | null>>();

  constructor(private readonly source: FontSource) {}

  /** The rules for a slide, one a line; empty when anything goes wrong, so that the slide is made all the same. */
  async css(markup: string, styleText = ""): Promise<string> {
    try {
      const faces = await this.faces();
      const chosen = faces.length > 0 ? chooseFaces(faces, styleText, markup) : fallbackChoices();
      const codePoints = textCodePoints(markup);
      const rules = await Promise.all(
        chosen.flatMap(({ face, names }) =>
          neededShards(face, codePoints).map(async (shard) => {
            const inline = await this.inline(shard.file);
            return inline ? names.map((name) => fontFaceRule(name, face, shard, inline)) : [];
          }),
        ),
      );
      return rules.flat().join("\n");
    } catch {
      return "";
    }
  }

  private faces(): Promise<FontFace[]> {
    return (this.manifest ??= this.source.manifest().then(
      (manifest) => manifest?.faces ?? [],
      () => [],
    ));
  }

  private inline(file: string): Promise<string | null> {
    let source = this.sources.get(file);
    if (!source) {
      source = this.source.file(file).then(
        (bytes) => `data:font/woff2;base64,${base64OfBytes(bytes)}`,
        () => null,
      );
      this.sources.set(file, source);
    }
    return source;
  }
}

const fallbackChoices = (): Choice[] => LATIN_FALLBACK.map((face) => ({ face, names: [face.family] }));

async function fetchOk(path: string): Promise<Response> {
  const response = await fetch(path);
  if (!response.ok) throw new Error(`${path}: ${response.status}`);
  return response;
}

/** The page's own fonts. */
export const slideFonts = new FontEmbedder({
  manifest: async () => (await fetchOk("/ppt-fonts/manifest.json")).json(),
  file: async (name) => (await fetchOk(`/ppt-fonts/${name}`)).arrayBuffer(),
});
