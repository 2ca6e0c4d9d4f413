// The writing stage as its tests and its benchmark use it: a project on disk, open in the real window.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { eventually, launch, text } from "./app.mjs";

export const PREVIEW = '[aria-label="PDF 预览"]';
const BUILD_STATUS = '[aria-label="编译状态"]';
const COMPILE_PATIENCE = 90_000;

export const article = (body) => `\\documentclass{article}\n\\begin{document}\n${body}\n\\end{document}\n`;

/** A paper with one section to a page. Section n has its heading on line 3n and its text on the next. */
export function longPaper(pages, prose = (page) => `Words of page ${page}.`) {
  const section = (page) => `\\section{Part ${page}}\n${prose(page)}\n\\newpage`;
  return article(Array.from({ length: pages }, (_, index) => section(index + 1)).join("\n"));
}

export async function showStage(app) {
  await app.click(text("写作舱"));
  await app.waitFor('[data-stage="writer"] button');
}

/** Writes `files` into the folder "paper" and opens it from the start page. */
export async function openPaper(t, files, options = {}) {
  const app = await launch(t, options);
  const paper = new Paper(app, join(app.home, "paper"));
  for (const [name, content] of Object.entries(files)) paper.write(name, content);
  const recent = [{ path: paper.folder, name: "paper", lastOpened: new Date().toISOString() }];
  await app.evaluate((recent) => localStorage.setItem("recent-projects", JSON.stringify(recent)), recent);
  await showStage(app);
  await app.click(text(paper.folder));
  await app.waitFor(".monaco-editor .view-line");
  return { app, paper };
}

export class Paper {
  constructor(app, folder) {
    this.app = app;
    this.folder = folder;
  }

  path(name) {
    return join(this.folder, name);
  }

  read(name) {
    return readFileSync(this.path(name), "utf8");
  }

  write(name, content) {
    this.app.putFile(this.path(name), content);
  }

  waitForDisk(name, words) {
    return eventually(() => this.read(name).includes(words), { what: `"${words}" in ${name}` });
  }

  /** The lines in view. Monaco draws a blank as a no-break space. */
  async source() {
    return (await this.app.texts(".monaco-editor .view-line")).join("\n").replaceAll("\u00a0", " ");
  }

  waitForSource(words) {
    return eventually(async () => (await this.source()).includes(words), { what: `"${words}" in the editor` });
  }

  open(name) {
    return this.app.click(`[role=treeitem][data-path="${name}"]`);
  }

  /** Puts the cursor at the end of a line. */
  async goToLine(line) {
    await this.app.click(".monaco-editor");
    await this.app.press("Ctrl+G");
    await this.app.waitFor(".quick-input-widget input");
    await this.app.type(String(line));
    await this.app.press("Enter", "End");
    await this.waitForCursor(line);
  }

  waitForCursor(line) {
    return this.app.waitFor(text(`行 ${line}，`, "footer"));
  }

  async typeAt(line, words) {
    await this.goToLine(line);
    await this.app.type(words);
  }

  /** Gives the outcome that the status bar shows. */
  async compile() {
    await this.app.click(text("编译", '[data-stage="writer"] header'));
    const outcome = async () => (await this.app.texts(BUILD_STATUS)).find((words) => /成功|失败/.test(words));
    return eventually(outcome, { what: "the compile to end", timeout: COMPILE_PATIENCE });
  }
}
