// Which TeX engine compiles a manuscript, and in which folder.

import { create } from "zustand";
import { detectCompilers, type DetectedCompilers, type TexEngine } from "@/native/latex";

export type EngineChoice = TexEngine | "auto";

export const ENGINE_NAMES: Record<TexEngine, string> = {
  pdflatex: "pdfLaTeX",
  xelatex: "XeLaTeX",
  lualatex: "LuaLaTeX",
  latexmk: "Latexmk",
  tectonic: "Tectonic",
};
export const ENGINES = Object.keys(ENGINE_NAMES) as TexEngine[];

export const engineChoice = (name: string | null | undefined): EngineChoice =>
  ENGINES.find((engine) => engine === name) ?? "auto";

export const useToolchain = create(() => ({ detected: null as DetectedCompilers | null, synctexMissing: false }));

/** A failed detection leaves the choice to the defaults; the compile then names what is missing. */
export async function detectToolchain() {
  useToolchain.setState({ detected: await detectCompilers().catch(() => null) });
}

/** A percent sign starts a comment unless an odd number of backslashes stands before it. */
export const withoutComments = (source: string) =>
  source.replace(/\\.|%.*/g, (match) => (match[0] === "%" ? "" : match));

const UNICODE_PACKAGE = /\\(?:documentclass|usepackage)\s*(?:\[[^\]]*\])?\s*\{[^}]*(?:ctex|xeCJK|fontspec)/;
const UNICODE_ENGINES: [TexEngine, ...TexEngine[]] = ["xelatex", "tectonic", "lualatex"];
const PLAIN_ENGINES: [TexEngine, ...TexEngine[]] = ["pdflatex", "tectonic", "xelatex"];

export function chooseEngine(source: string, detected: DetectedCompilers | null): TexEngine {
  const code = withoutComments(source);
  const candidates = UNICODE_PACKAGE.test(code) || /\p{Script=Han}/u.test(code) ? UNICODE_ENGINES : PLAIN_ENGINES;
  return candidates.find((engine) => detected?.[engine].available) ?? candidates[0];
}

const FOREIGN_FOLDER = /^(formatted-[0-9a-f]{12}|template-[^/]+-[0-9a-f]{10})\/(.+)$/;

/** Templates and formatted copies hold other people's code, so they stay in their own folder and get no shell. */
export function compileTarget(manuscript: string) {
  const [, folder = "", mainFile = manuscript] = FOREIGN_FOLDER.exec(manuscript) ?? [];
  return { folder, mainFile, args: folder ? ["-no-shell-escape"] : [] };
}

export const pdfOf = (manuscript: string) => manuscript.replace(/(\.[^./]*)?$/, ".pdf");
