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
  /** Outside a browser, the folder in which the runtime keeps the packages that it fetched. Without one it takes the
   * index's address for that folder, and "http://host/" becomes the relative path "http:/host/". */
  packageCacheDir?: string;
}

export type LoadPhase = "loading_runtime" | "loading_packages";

const PROGRAM_FOLDER = "/home/pyodide/orvanta_plots";
const CJK_FONT_FILE = "/fonts/NotoSansSC-Regular.otf";

/** The part of the core's pyodide-lock.json that is read here. */
export interface Lockfile {
  packages: Record<string, { file_name: string; sha256: string }>;
}

async function fetchBytes(url: string): Promise<Uint8Array> {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`${url}: HTTP ${response.status}`);
  return new Uint8Array(await response.arrayBuffer());
}

const hex = (digest: ArrayBuffer) =>
  Array.from(new Uint8Array(digest), (byte) => byte.toString(16).padStart(2, "0")).join("");
const urlOf = (input: RequestInfo | URL) => (input instanceof Request ? input.url : String(input));

/** What the runtime fetches from the index passes only when the lock file names it and gives its SHA-256; the
 * runtime's own check rests on the fetch of the place it runs in, and not every one enforces it. */
export function checkedFetch(fetchFrom: typeof fetch, indexURL: string, lock: Lockfile): typeof fetch {
  const digests = new Map(Object.values(lock.packages).map(({ file_name, sha256 }) => [file_name, sha256]));
  return async (input, init) => {
    const url = urlOf(input);
    if (!url.startsWith(indexURL)) return fetchFrom(input, init);
    const name = decodeURIComponent(url.slice(indexURL.length).split(/[?#]/)[0] ?? "");
    const expected = digests.get(name);
    if (!expected) throw new Error(`${name} 不在运行时的锁定文件中`);
    const response = await fetchFrom(input, init);
    if (!response.ok) return response;
    const bytes = await response.arrayBuffer();
    if (hex(await crypto.subtle.digest("SHA-256", bytes)) !== expected) {
      throw new Error(`${name} 的 SHA-256 与锁定文件不符，已拒绝加载`);
    }
    return new Response(bytes, { status: response.status, headers: response.headers });
  };
}

const fetchOfThisPlace = globalThis.fetch;

const PACKAGE_FAILURE = /^The following error occurred while loading (\S+):$/;

/** The first failure, as "package: cause"; the runtime reports each package's failure in two messages. */
function firstFailure(problems: string[]): string | undefined {
  const at = problems.findIndex((problem) => PACKAGE_FAILURE.test(problem.trim()));
  if (at < 0) return problems[0]?.trim();
  const [, name] = PACKAGE_FAILURE.exec(problems[at]!.trim())!;
  return `${name}: ${problems[at + 1]?.trim() ?? ""}`;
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
  if (missing.length > 0) throw new Error(firstFailure(problems) || `未能加载 ${missing.join(", ")}`);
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
  lock: Lockfile,
  onPhase: (phase: LoadPhase) => void,
): Promise<PyodideAPI> {
  onPhase("loading_runtime");
  globalThis.fetch = checkedFetch(fetchOfThisPlace, source.packageIndexURL, lock);
  const pyodide = await loadPyodide({
    indexURL: source.coreURL,
    lockFileContents: lock as never,
    packageBaseUrl: source.packageIndexURL,
    ...(source.packageCacheDir && { packageCacheDir: source.packageCacheDir }),
    stdout: () => {},
    stderr: () => {},
  });
  onPhase("loading_packages");
  await loadPackages(pyodide, FIGURE_PACKAGES);
  await installProgram(pyodide, source.cjkFontURL);
  return pyodide;
}
