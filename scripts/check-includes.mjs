// Checks that includes and imports point down the lists of layers, that only the window sees the toolkit, and that
// only the front end's native/ speaks to the bridge.
import { readdirSync, readFileSync } from "node:fs";
import { dirname, join, normalize } from "node:path";

// The layers of the core come from the build: each folder's CMakeLists.txt names the modules it links, and a file may
// include its own module's headers and those of the modules that its module reaches through those links. The core
// links every feature, and the two programs link the layer they start.
const cmakeCalls = (text) => [...text.matchAll(/\b(orvanta_module|target_link_libraries)\(([^)]*)\)/g)];

function readModules() {
  const modules = new Map(); // folder below src/ (or "main.cpp") -> names of the folders it links
  const folderOfModule = new Map();
  const lists = readdirSync("src", { recursive: true }).filter((name) => name.endsWith("CMakeLists.txt"));
  const links = [];
  for (const list of lists) {
    const folder = dirname(list) === "." ? "main.cpp" : dirname(list);
    const text = readFileSync(`src/${list}`, "utf8");
    for (const [, call, args] of cmakeCalls(text)) {
      if (call === "orvanta_module") folderOfModule.set(args.trim().split(/\s+/)[0], folder);
      links.push([folder, [...args.matchAll(/orvanta::(\w+)/g)].map(([, name]) => name), args.includes("${features}")]);
    }
  }
  for (const [folder, names, allFeatures] of links) {
    const used = modules.get(folder) ?? new Set();
    for (const name of names) used.add(folderOfModule.get(name) ?? name);
    if (allFeatures) for (const other of folderOfModule.values()) if (other.startsWith("commands/")) used.add(other);
    modules.set(folder, used);
  }
  return modules;
}

const MODULES = readModules();

/** The folders whose headers a file of `folder` may include: its own and all it reaches. */
const reachable = new Map();
function reachableFrom(folder, path = []) {
  if (reachable.has(folder)) return reachable.get(folder);
  if (path.includes(folder)) throw new Error(`the modules link in a circle: ${[...path, folder].join(" -> ")}`);
  const found = new Set([folder]);
  for (const used of MODULES.get(folder) ?? [])
    for (const each of reachableFrom(used, [...path, folder])) found.add(each);
  reachable.set(folder, found);
  return found;
}

const moduleOf = (path) =>
  path === "main.cpp"
    ? path
    : [...MODULES.keys()]
        .filter((folder) => path.startsWith(`${folder}/`))
        .sort()
        .pop();

function* problemsOf(file) {
  const own = moduleOf(file);
  if (!own) {
    yield "lies in no module";
    return;
  }
  const source = readFileSync(`src/${file}`, "utf8");
  for (const [, header] of source.matchAll(/^#include "(.+)"/gm)) {
    const target = moduleOf(header);
    if (!target || !reachableFrom(own).has(target)) yield `includes ${header}, which its module does not link`;
  }
  if (!file.startsWith("window/") && /^#include <(gtk|gdk|webkit)/m.test(source)) yield "includes the toolkit";
}

// Front-end folders, from the top down; a row of several holds folders that never import one another. The frame
// loads the stages with import(), which is not a dependency of its code and so is not checked.
const FRONT_END_LAYERS = [
  ["stages"],
  ["agent"],
  ["app"],
  ["editor", "files", "latex", "pdf", "diagrams", "plots"],
  ["ui", "storage"],
  ["lib"],
  ["native"],
];

const placeOf = (folder) => FRONT_END_LAYERS.findIndex((row) => row.includes(folder));

/** The folder below frontend/src/ that holds `path`, with the stage's own name for a stage. */
function folderOfPath(path) {
  const [top, stage] = path.split("/");
  return top === "stages" ? `stages/${stage}` : top;
}

/** The folder that an import of `file` names, or null for a package. */
function folderOf(file, specifier) {
  if (specifier.startsWith("@/")) return folderOfPath(specifier.slice(2));
  if (!specifier.startsWith(".")) return null;
  const path = normalize(join(dirname(file), specifier));
  return path.startsWith("..") ? null : folderOfPath(path);
}

function* frontEndProblemsOf(file) {
  const source = readFileSync(`frontend/src/${file}`, "utf8");
  const own = folderOfPath(file);
  for (const [, specifier] of source.matchAll(/^(?:import|export)\s[^;]*?\sfrom\s+"([^"]+)"/gms)) {
    const folder = folderOf(file, specifier);
    if (folder === null || folder === own || !file.includes("/")) continue;
    const [ownTop, top] = [own.split("/")[0], folder.split("/")[0]];
    if (ownTop === "stages" && top === "stages") yield `imports ${specifier}: a stage never reaches into another`;
    else if (placeOf(top) <= placeOf(ownTop)) yield `imports ${specifier}, which is not below it`;
  }
  if (!file.startsWith("native/") && /__ORVANTA__|webkit\.messageHandlers/.test(source)) yield "speaks to the bridge";
}

const report = (file, problems) => {
  for (const problem of problems) {
    console.error(`${file} ${problem}`);
    process.exitCode = 1;
  }
};

for (const file of readdirSync("src", { recursive: true }).filter((name) => /\.(h|cpp)$/.test(name))) {
  report(`src/${file}`, problemsOf(file));
}
for (const file of readdirSync("frontend/src", { recursive: true }).filter((name) => /\.tsx?$/.test(name))) {
  report(`frontend/src/${file}`, frontEndProblemsOf(file));
}
