// The Word writing mode as its tests use it: documents made on disk, opened through the real file dialog.
import { execFileSync } from "node:child_process";
import { copyFileSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { strFromU8, unzipSync } from "fflate";
import { text } from "./app.mjs";

export const PAGE_TEXT = '[aria-label="Word 文档正文"]';
export const SHEET = ".word-sheet";

/** The document that LibreOffice wrote with headings, a table, a picture, an equation, a footnote and revisions. */
export const WRITER_SAMPLE = fileURLToPath(new URL("../../commands/docx/fixtures/writer-sample.docx", import.meta.url));

export async function showWordMode(app) {
  await app.click(text("写作舱"));
  await app.click(text("Word", '[aria-label="写作模式"]'));
  await app.waitFor(text("打开 .docx 文档"));
}

/** Runs in the page: from now on the core's answer to `command` is `reply`, as when it gives up on a file. */
export function standIn(command, reply) {
  const core = window.__ORVANTA__;
  const { invoke } = core;
  core.invoke = (name, args) => (name === command ? Promise.resolve(reply) : invoke(name, args));
}

/** Copies `source` into the home folder and opens it; says yes to the notice of what the editor cannot show. */
export async function openDocx(app, source, name = "sample.docx") {
  const path = join(app.home, name);
  copyFileSync(source, path);
  return openDocxAt(app, path);
}

/** Opens the file at `path` from the Word mode's start page, as `openDocx` does. */
export async function openDocxAt(app, path) {
  await app.click(text("打开 .docx 文档"));
  await app.answerFileDialog(path);
  await app.waitFor(`${PAGE_TEXT} p`);
  if (await app.count(text("知道了，开始编辑"))) await app.click(text("知道了，开始编辑"));
  return path;
}

/** A document of plain paragraphs, one to each of `lines`, written by python-docx. */
export function paragraphsDocx(path, lines) {
  const script =
    "import sys, docx\nd = docx.Document()\nfor line in sys.argv[2:]: d.add_paragraph(line)\nd.save(sys.argv[1])";
  execFileSync("/usr/bin/python3", ["-c", script, path, ...lines]);
  return path;
}

/** A thesis of `pages` pages, each a heading, prose and a table, written by python-docx. */
export function longDocx(path, pages) {
  const script = `
import sys, docx
document = docx.Document()
for page in range(1, ${pages} + 1):
    document.add_heading(f"第 {page} 章 研究内容", level=1)
    for line in range(4):
        document.add_paragraph(f"第 {page} 页第 {line + 1} 段：本研究讨论图神经网络在分子性质预测中的表现，实验表明方法在三个数据集上稳定。" * 2)
    table = document.add_table(rows=4, cols=3)
    table.style = "Table Grid"
    for row, cells in enumerate(table.rows):
        for column, cell in enumerate(cells.cells):
            cell.text = f"R{row}C{column}"
    document.add_page_break()
document.save(sys.argv[1])
`;
  execFileSync("/usr/bin/python3", ["-c", script, path]);
  return path;
}

/** The entries of a package, and the paragraphs of its main document's body, as text. */
export function packageParts(path) {
  const entries = unzipSync(new Uint8Array(readFileSync(path)));
  const document = strFromU8(entries["word/document.xml"]);
  const body = document.slice(document.indexOf("<w:body>"));
  return { entries, paragraphs: body.split(/(?<=<\/w:p>)/) };
}
