// Reads the agent's built-in prompts and skills for the tests in this folder.
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

export const repository = fileURLToPath(new URL("../..", import.meta.url));
export const agentFolder = join(repository, "resources/agent");
export const skillNames = readdirSync(join(agentFolder, "skills")).sort();

export function readText(path) {
  return readFileSync(join(agentFolder, path), "utf8");
}

/** Every file under the agent's folder, as a path relative to it. */
export function listFiles() {
  return readdirSync(agentFolder, { recursive: true }).filter((path) => statSync(join(agentFolder, path)).isFile());
}

/** The fenced blocks of one language in a Markdown file, each with the heading it stands under. */
export function codeBlocks(path, language) {
  const blocks = [];
  let heading = "";
  for (const [, title, fence, code] of readText(path).matchAll(/^#+ ([^\n]+)$|^```(\w*)\n(.*?)^```$/gms)) {
    if (title) heading = title;
    else if (fence === language) blocks.push({ heading, code });
  }
  return blocks;
}

/** A folder that is removed when the test ends. */
export function scratchFolder(test) {
  const folder = mkdtempSync(join(tmpdir(), "orvanta-texts-"));
  test.after(() => rmSync(folder, { recursive: true, force: true }));
  return folder;
}
