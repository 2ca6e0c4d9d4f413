// The library stage in the real window: a large library against a small one, and a long PDF against a short one.
import { launch, text } from "../tests/e2e/support/app.mjs";
import { typeset } from "../tests/e2e/support/typeset.mjs";
import { median, report } from "./support/report.mjs";

const TOPICS = ["attention", "retrieval", "protein folding", "图神经网络", "diffusion", "causal inference", "量子纠错"];
/** Anything quicker feels immediate, however the small library does. */
const IMMEDIATE_MS = 50;

function entry(number) {
  const topic = TOPICS[number % TOPICS.length];
  return `@article{p${number}, title = {A study of ${topic}, part ${number}}, author = {Li, Ada and Chen${number % 997}, Bo},
    journal = {Journal ${number % 61}}, year = ${1990 + (number % 35)}, doi = {10.1000/${number}},
    abstract = {${`We report on ${topic} at some length. `.repeat(25)}}}`;
}

async function addPapers(app, from, to) {
  for (let at = from; at < to; at += 2000) {
    const bibText = Array.from({ length: Math.min(2000, to - at) }, (_, index) => entry(at + index)).join("\n");
    await app.evaluate(
      async (bibText) => void (await __ORVANTA__.invoke("library_import_bibtex", { bibText })),
      bibText,
    );
  }
}

async function showLibrary(app, count) {
  await app.reload();
  await app.click(text("文献库", "nav"));
  await app.waitFor(text(`共 ${count} 篇`, "footer"));
}

/** Runs in the page. Times each keystroke and each jump of the scroll bar, from the event until the rows are laid out. */
async function timeTable() {
  const rest = () => new Promise((done) => setTimeout(done, 60));
  const grid = () => document.querySelector("[role=grid]");
  async function timed(act) {
    await rest();
    const start = performance.now();
    act();
    await Promise.resolve();
    document.body.getBoundingClientRect();
    return performance.now() - start;
  }

  const filtering = [];
  document.querySelector("[role=searchbox]").focus();
  for (const query of ["retrieval chen1", "图神经 2000", "journal 4 study"]) {
    for (const key of query) filtering.push(await timed(() => document.execCommand("insertText", false, key)));
    document.execCommand("selectAll");
    filtering.push(await timed(() => document.execCommand("delete")));
  }

  const scrolling = [];
  for (let step = 1; step <= 40; step++) {
    const before = grid().innerText;
    const jump = () => {
      grid().scrollTop = ((step * 0.37) % 1) * grid().scrollHeight;
      grid().dispatchEvent(new Event("scroll"));
    };
    scrolling.push(await timed(jump));
    if (grid().innerText === before) throw new Error("the rows had not changed when the clock stopped");
  }
  return { filtering, scrolling };
}

/** Runs in the page. Opens the selected paper and gives the time until its first page has been drawn. */
async function timeFirstPage() {
  const start = performance.now();
  [...document.querySelectorAll("aside button")].find((button) => button.innerText === "打开阅读器").click();
  await new Promise((done) => {
    const observer = new MutationObserver(() => document.querySelector('[data-page="1"] canvas') && done(observer));
    observer.observe(document.body, { childList: true, subtree: true });
  }).then((observer) => observer.disconnect());
  return performance.now() - start;
}

const pdfOf = (pages) =>
  typeset(
    String.raw`\documentclass{article}\usepackage{lipsum,pgffor}\begin{document}
\foreach \n in {1,...,${pages}}{\lipsum[1-4]\newpage}\end{document}`,
    "pdflatex",
  );

async function benchmarkPdfs(app) {
  const times = { 5: [], 500: [] };
  // Documents, as the desktop names it, is one of the folders that an import may read without a dialog's choice.
  app.putFile(".config/user-dirs.dirs", 'XDG_DOCUMENTS_DIR="$HOME/Documents"\n');
  for (const pages of Object.keys(times)) {
    await app.invoke("library_import_pdf", { sourcePath: app.putFile(`Documents/pages${pages}x.pdf`, pdfOf(pages)) });
  }
  await showLibrary(app, 2);
  for (let round = 0; round < 9; round++) {
    for (const pages of Object.keys(times)) {
      await app.click(text(`pages${pages}x`, "[role=grid]"));
      times[pages].push(await app.evaluate(timeFirstPage));
      await app.click(text("返回文献库"));
    }
  }
  const [ours, theirs] = [median(times[500]), median(times[5])];
  report({ name: "first page of a 500-page PDF", ours, comparison: "of a 5-page PDF", theirs, target: 2 });
}

async function benchmarkTable(app) {
  await addPapers(app, 2, 400);
  await showLibrary(app, 400);
  const small = await app.evaluate(timeTable);
  await addPapers(app, 400, 40_000);
  await showLibrary(app, 40_000);
  const large = await app.evaluate(timeTable);
  for (const action of ["filtering", "scrolling"]) {
    const theirs = Math.max(1, median(small[action]));
    const target = Math.max(2, Math.floor((100 * IMMEDIATE_MS) / theirs) / 100);
    const comparison = `400 papers (2 times, or ${IMMEDIATE_MS} ms)`;
    report({ name: `${action} 40,000 papers`, ours: median(large[action]), comparison, theirs, target });
  }
}

const app = await launch(null);
try {
  await benchmarkPdfs(app);
  await benchmarkTable(app);
} finally {
  await app.dispose();
}
