// How long the writing stage takes from the end of a compile to the new page on screen, against the compile itself.
import { readFileSync } from "node:fs";
import { setTimeout as sleep } from "node:timers/promises";
import { openPaper, PREVIEW } from "../tests/e2e/support/writing.mjs";
import { median, report } from "./support/report.mjs";

const PAGES = 20;
const ROUNDS = 7;
const TYPING_PAUSE_MS = 2000;
const PARAGRAPH = "We estimate $f_\\theta(x)$ from noisy samples and compare it with the \\emph{baseline}. ".repeat(12);

/** Our article template, after full pages of prose, so that the page on show is a full one. */
function twentyPages() {
  const template = readFileSync(new URL("../frontend/src/latex/templates/article.tex", import.meta.url), "utf8");
  const page = `\\section{More}\n${`${PARAGRAPH}\n\n`.repeat(4)}\\newpage`;
  return template.replace("\\maketitle", (title) => page.repeat(PAGES - 1) + title);
}

/** Runs in the page: compiles, and waits for the frame after the first page's new picture has been put in. */
async function timeCompile(preview) {
  const core = window.__ORVANTA__;
  const { invoke } = core;
  const times = {};
  core.invoke = async (command, args) => {
    if (command !== "latex_compile") return invoke(command, args);
    times.started = performance.now();
    const result = await invoke(command, args);
    Object.assign(times, { ended: performance.now(), pages: result.page_count });
    return result;
  };
  const picture = () => document.querySelector(`${preview} [data-page="1"] canvas`);
  const old = picture();
  window.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", ctrlKey: true }));
  await new Promise((drawn) => {
    const observer = new MutationObserver(() => times.ended && picture() !== old && drawn(observer.disconnect()));
    observer.observe(document.querySelector(preview), { childList: true, subtree: true });
  });
  await new Promise(requestAnimationFrame);
  core.invoke = invoke;
  return { pages: times.pages, compile: times.ended - times.started, show: performance.now() - times.ended };
}

const { app } = await openPaper(null, { "main.tex": twentyPages() });
try {
  const rounds = [];
  for (let round = 0; round <= ROUNDS; round++) {
    rounds.push(await app.evaluate(timeCompile, PREVIEW));
    await sleep(TYPING_PAUSE_MS);
  }
  const [first, ...again] = rounds;
  if (first.pages !== PAGES) throw new Error(`the paper has ${first.pages} pages`);
  const row = (name, ours, theirs) => report({ name, ours, comparison: "the compile", theirs, target: 1 / 3 });
  row("first compile's end to its page, 20 pages", first.show, first.compile);
  const middle = (key) => median(again.map((round) => round[key]));
  row("recompile's end to its page, 20 pages", middle("show"), middle("compile"));
} finally {
  await app.dispose();
}
