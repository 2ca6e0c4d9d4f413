// Loading the Python runtime for figures: the core from the page's own files, the scientific packages from the
// package index, each checked against the digest that the core's lock file gives for it, and nothing else.

import { loadPyodide, type PyodideAPI } from "pyodide";
import { FIGURE_PROGRAM_FILES } from "./program";

export const FIGURE_PACKAGES = ["numpy", "scipy", "pandas", "matplotlib"];

export interface RuntimeSource {
  /** The folder of the core: pyodide.asm.js, pyodide.asm.wasm, python_stdlib.zip and pyodide-lock.json. */
  coreURL: string;
  packageIndexURL: string;
  /** A single-face OpenType file with Chinese glyphs. */
  cjkFontURL?: string;
}

export type LoadPhase = "loading_runtime" | "loading_packages";

const PROGRAM_FOLDER = "/home/pyodide/orvanta_plots";
const CJK_FONT_FILE = "/fonts/NotoSansSC-Regular.otf";

async function fetchBytes(url: string): Promise<Uint8Array> {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`${url}: HTTP ${response.status}`);
  return new Uint8Array(await response.arrayBuffer());
}

/** loadPackage reports a package it could not fetch or whose digest differs without failing, so this does. */
async function loadPackages(pyodide: PyodideAPI, names: string[]) {
  const problems: string[] = [];
  await pyodide.loadPackage(names, {
    checkIntegrity: true,
    messageCallback: () => {},
    errorCallback: (message) => problems.push(message),
  });
  const missing = names.filter((name) => !(name in pyodide.loadedPackages));
  if (missing.length > 0) throw new Error(problems.join("; ") || `未能加载 ${missing.join(", ")}`);
}

async function installProgram(pyodide: PyodideAPI, cjkFontURL: string | undefined) {
  pyodide.FS.mkdirTree(PROGRAM_FOLDER);
  for (const [name, source] of Object.entries(FIGURE_PROGRAM_FILES))
    pyodide.FS.writeFile(`${PROGRAM_FOLDER}/${name}`, source);
  if (cjkFontURL) {
    pyodide.FS.mkdirTree("/fonts");
    pyodide.FS.writeFile(CJK_FONT_FILE, await fetchBytes(cjkFontURL));
  }
  pyodide.runPython("import sys\nif '/home/pyodide' not in sys.path: sys.path.insert(0, '/home/pyodide')");
}

/** The runtime with the figure program importable as `orvanta_plots`. */
export async function loadFigureRuntime(
  source: RuntimeSource,
  onPhase: (phase: LoadPhase) => void,
): Promise<PyodideAPI> {
  onPhase("loading_runtime");
  const pyodide = await loadPyodide({
    indexURL: source.coreURL,
    packageBaseUrl: source.packageIndexURL,
    stdout: () => {},
    stderr: () => {},
  });
  onPhase("loading_packages");
  await loadPackages(pyodide, FIGURE_PACKAGES);
  await installProgram(pyodide, source.cjkFontURL);
  return pyodide;
}
