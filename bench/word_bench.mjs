// How the Word mode holds up on a thesis-sized document: opening a 300-page .docx to its first drawn page against the
// import alone plus an empty editor's first paint, and the longest stall while typing into its middle against one
// frame at 60 Hz.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { eventually, launch, text } from "../tests/e2e/support/app.mjs";
import { longDocx, PAGE_TEXT, showWordMode } from "../tests/e2e/support/word.mjs";
import { report } from "./support/report.mjs";

const PAGES = 300;
const TYPED = 200;

/** Runs in the page: the import command alone, on the same bytes. */
async function timeImport(docxBase64) {
  const started = performance.now();
  await window.__ORVANTA__.invoke("docx_import_ooxml", { filePath: null, docxBase64 });
  return performance.now() - started;
}

/** Runs in the page: from `start` (a button's label) to the frame after `selector` first appears. */
async function timeUntilShown(label, selector) {
  const button = [...document.querySelectorAll("button")].find((element) => element.textContent?.trim() === label);
  const started = performance.now();
  button.click();
  await new Promise((shown) => {
    const look = () => (document.querySelector(selector) ? shown() : requestAnimationFrame(look));
    look();
  });
  await new Promise(requestAnimationFrame);
  return performance.now() - started;
}

/** Runs in the page: types `count` characters one by one into the middle, and gives the longest gap between frames. */
async function longestStall(selector, count) {
  const blocks = document.querySelectorAll(`${selector} p`);
  const middle = blocks[Math.floor(blocks.length / 2)];
  middle.scrollIntoView({ block: "center" });
  const range = document.createRange();
  range.setStart(middle.firstChild, 0);
  range.collapse(true);
  getSelection().removeAllRanges();
  getSelection().addRange(range);
  document.querySelector(selector).focus();
  let longest = 0;
  let last = performance.now();
  let running = true;
  const watch = (now) => {
    longest = Math.max(longest, now - last);
    last = now;
    if (running) requestAnimationFrame(watch);
  };
  requestAnimationFrame(watch);
  await new Promise((settled) => setTimeout(settled, 300));
  longest = 0;
  for (let index = 0; index < count; index += 1) {
    document.execCommand("insertText", false, "字");
    await new Promise((next) => setTimeout(next, 30));
  }
  await new Promise((settled) => setTimeout(settled, 300));
  running = false;
  return longest;
}

/**
 * Runs in the page: from the moment the chosen file is read to the frame after the first page's text is in, kept in
 * `window.__wordOpened`. It must not wait itself, since the file dialog is answered meanwhile.
 */
function watchOpening() {
  const core = window.__ORVANTA__;
  const { invoke } = core;
  let started;
  core.invoke = (command, args) => {
    if (command === "plugin:fs|read_file" && started === undefined) started = performance.now();
    return invoke(command, args);
  };
  const look = () => {
    if (started !== undefined && document.querySelectorAll('[aria-label="Word 文档正文"] h1').length > 1) {
      requestAnimationFrame(() => {
        window.__wordOpened = performance.now() - started;
        core.invoke = invoke;
      });
    } else requestAnimationFrame(look);
  };
  look();
}

const app = await launch(null);
try {
  const thesis = longDocx(join(app.home, "thesis.docx"), PAGES);
  await showWordMode(app);
  const emptyPaint = await app.evaluate(timeUntilShown, "新建空白文稿", `${PAGE_TEXT} p`);
  const importOnly = await app.evaluate(timeImport, readFileSync(thesis).toString("base64"));
  await app.evaluate(watchOpening);
  await app.click(text("打开 .docx", '[aria-label="Word 写作"]'));
  await app.answerFileDialog(thesis);
  const open = await eventually(() => app.evaluate(() => window.__wordOpened), { what: "the first page" });
  report({
    name: `open to first drawn page, ${PAGES} pages`,
    ours: open,
    comparison: "import plus an empty editor's paint",
    theirs: importOnly + emptyPaint,
    target: 1.5,
  });
  // The middle of the whole document: the editor takes in what follows the first pages after they are drawn.
  await eventually(async () => (await app.count(`${PAGE_TEXT} h1`)) === PAGES, { what: "all pages", timeout: 60_000 });
  const stall = await app.evaluate(longestStall, PAGE_TEXT, TYPED);
  report({
    name: `longest stall typing ${TYPED} characters mid-document`,
    ours: stall,
    comparison: "one frame at 60 Hz",
    theirs: 1000 / 60,
    target: 1,
  });
} finally {
  await app.dispose();
}
