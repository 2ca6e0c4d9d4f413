// Checks that includes and imports point down the lists of layers, that only the window sees the toolkit, and that
// only the front end's native/ speaks to the bridge.
import { readdirSync, readFileSync } from "node:fs";
import { dirname, join, normalize } from "node:path";

const LAYERS = [
  "main.cpp",
  "window",
  "drive",
  "lib",
  "commands/opencode",
  "commands/nerith_mcp",
  "commands/templates",
  "commands/paper_versions",
  "commands/nerith_manuscript",
  "commands/latex",
  "commands/library",
  "commands/mcp",
  "commands/nerith",
  "commands/llm",
  "commands/model_limits",
  "commands/agent_settings",
  "commands/terminal",
  "commands/git",
  "commands/fs",
  "shell",
  "platform",
  "base",
];

const depthOf = (path) => LAYERS.findIndex((layer) => path === layer || path.startsWith(`${layer}/`));

function* problemsOf(file) {
  if (depthOf(file) < 0) yield "lies in no known layer";
  const source = readFileSync(`src/${file}`, "utf8");
  for (const [, header] of source.matchAll(/^#include "(.+)"/gm)) {
    if (depthOf(header) < depthOf(file)) yield `includes ${header}, which is not below it`;
  }
  if (!file.startsWith("window/") && /^#include <(gtk|gdk|webkit)/m.test(source)) yield "includes the toolkit";
}

// Front-end folders, from the top down; a row of several holds folders that never import one another. The frame
// loads the stages with import(), which is not a dependency of its code and so is not checked.
const FRONT_END_LAYERS = [
  ["stages"],
  ["agent"],
  ["app"],
  ["editor", "files", "latex", "pdf"],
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
