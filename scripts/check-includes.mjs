// Checks that includes point down the list of layers, and that only the window sees the toolkit.
import { readdirSync, readFileSync } from "node:fs";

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

for (const file of readdirSync("src", { recursive: true }).filter((name) => /\.(h|cpp)$/.test(name))) {
  for (const problem of problemsOf(file)) {
    console.error(`src/${file} ${problem}`);
    process.exitCode = 1;
  }
}
