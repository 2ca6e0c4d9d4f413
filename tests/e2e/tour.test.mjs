// A new user's first afternoon, stage by stage on one fresh profile: a question to literature, the library, a LaTeX
// paper with a TikZ figure and a chart that compiles and is kept as a version, the paper compiled again in the writing
// stage, a Word manuscript polished into tracked changes and read back on A4 pages, a panel review of that draft, and
// a deck exported to PowerPoint and PDF. With ORVANTA_SCREENSHOTS set to a folder, it leaves a picture of each full
// stage there; with ORVANTA_EVERY_SCREEN too, each in both themes at both window sizes.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { strFromU8, unzipSync } from "fflate";
import { eventually, text } from "./support/app.mjs";
import {
  activeProject,
  call,
  callOurs,
  findLiterature,
  FOUND,
  launchResearch,
  say,
  seeInLibrary,
  SLOW,
  takeToWorkshop,
  turnEndsWith,
} from "./support/research.mjs";
import { inWork, MAIN, openPanel, workspacePaths } from "./support/workshop.mjs";
import { PARAGRAPHS, POLISHED } from "./support/review.mjs";
import { exportAs } from "./support/slides.mjs";
import { typeset } from "./support/typeset.mjs";
import { openDocxAt, packageParts, PAGE_TEXT, paragraphsDocx, showWordMode } from "./support/word.mjs";

const KEPT = FOUND.slice(0, 2);
const SIZES = [
  [1400, 900],
  [960, 640],
];

/**
 * Leaves a picture of what the window shows, when asked to: at the larger size in `theme` for the README, or in both
 * themes at both sizes. `readme` false keeps a screen out of the README's set.
 */
async function shoot(app, name, { theme = "light", readme = true } = {}) {
  const folder = process.env.ORVANTA_SCREENSHOTS;
  const every = Boolean(process.env.ORVANTA_EVERY_SCREEN);
  if (!folder || !(every || readme)) return;
  await app.waitForGone("[data-sonner-toast]");
  for (const [width, height] of every ? SIZES : SIZES.slice(0, 1)) {
    await app.resize(width, height);
    for (const shown of every ? ["light", "dark"] : [theme]) {
      await app.evaluate((dark) => document.documentElement.classList.toggle("dark", dark), shown === "dark");
      await app.screenshot(join(folder, every ? `${name}-${width}-${shown}.png` : `${name}.png`));
    }
  }
  await app.evaluate(() => document.documentElement.classList.remove("dark"));
  await app.resize(...SIZES[0]);
}

const PIPELINE = String.raw`\node[draw, rounded corners] (g) {Graph};
\node[draw, rounded corners, right=1.5cm of g] (m) {Message passing};
\node[draw, rounded corners, right=1.5cm of m] (p) {Property};
\draw[->] (g) -- (m);
\draw[->] (m) -- (p);`;

const ERRORS = {
  xAxis: { type: "category", data: ["GCN", "MPNN", "EGNN"] },
  yAxis: { type: "value", name: "MAE" },
  series: [{ type: "bar", data: [0.42, 0.31, 0.17] }],
};

const PAPER = String.raw`\documentclass{article}
\usepackage{graphicx}
\begin{document}
\section{Introduction}
Graph networks predict molecular properties.
\begin{figure}[h]\centering\includegraphics[width=0.8\linewidth]{../figures/pipeline.pdf}
\caption{The pipeline.}\end{figure}
\section{Results}
Equivariance lowers the error on every target that we measured.
\begin{figure}[h]\centering\includegraphics[width=0.6\linewidth]{../figures/errors.pdf}
\caption{Mean absolute error.}\end{figure}
\end{document}
`;

const ATTENTION = typeset(String.raw`\documentclass{article}\title{Sparse attention keeps long documents affordable}
\author{Ada Ling}\begin{document}\maketitle Attention over a few chosen tokens scales to books.\end{document}`);

const words = (pdf) => execFileSync("pdftotext", [pdf, "-"], { encoding: "utf8" });

async function draftPaperWithFigures(app, gateway, path) {
  const { projectId: project_id } = await activeProject(app);
  const figures = [
    callOurs("compile_tikz", { project_id, tikz_code: PIPELINE, output_name: "pipeline" }),
    callOurs("render_diagram", { project_id, engine: "echarts", option: ERRORS, output_name: "errors" }),
  ];
  await gateway.script(
    { toolCalls: figures.flatMap(({ toolCalls }) => toolCalls) },
    call("write", { filePath: path(MAIN), content: PAPER }),
    callOurs("compile_latex"),
    { text: "初稿与两张图已完成。" },
  );
  await say(app, "画出方法流程图与误差柱状图，并起草论文");
  await turnEndsWith(app, "初稿与两张图已完成");
}

const assessment = JSON.stringify({
  score: "7/10",
  confidence: "4/5",
  summary: "方法清楚，但缺少方差报告。",
  majorWeaknesses: ["未报告多次运行的方差"],
});
const CHAIR = JSON.stringify({
  overallDecision: "Minor Revision",
  overallScore: "7.2",
  metaSummary: "整体扎实，需补充方差。",
  priorityChecklist: ["P0: 补充多次运行的方差"],
});

const SLIDES = ["图网络预测分子性质", "等变消息传递", "误差降低 18%"];
const slide = (
  title,
  index,
) => `<svg xmlns="http://www.w3.org/2000/svg" width="1280" height="720" viewBox="0 0 1280 720">
  <rect width="1280" height="720" fill="${index ? "#F5F7FA" : "#16324F"}"/>
  <rect x="80" y="300" width="${320 + index * 160}" height="24" rx="12" fill="#2F6FB2"/>
  <text x="80" y="200" font-family="Noto Sans SC" font-size="56" fill="${index ? "#16324F" : "#FFFFFF"}">${title}</text>
  <text x="80" y="640" font-family="Space Grotesk" font-size="24" fill="#64748B">Velmora Zelmar · ${index + 1}</text>
</svg>`;
const notes = SLIDES.map((title, index) => `## ${index + 1} ${title}\n讲稿第 ${index + 1} 页`).join("\n\n");

test("a new user's way through all six stages", async (t) => {
  const { app, gateway } = await launchResearch(t);
  await app.resize(...SIZES[0]);
  const path = await workspacePaths(app);

  await t.test("a question finds literature, which the library keeps", async () => {
    await findLiterature(app, gateway, KEPT);
    await shoot(app, "explore");
    await seeInLibrary(app, KEPT);
    await app.click(text("添加"));
    await app.click(text("导入 PDF", "[role=menu]"));
    await app.answerFileDialog(app.putFile("Sparse attention for long documents.pdf", ATTENTION));
    await app.press("Escape");
    await app.waitFor(text("Sparse attention", "[role=grid]"), SLOW);
    // A clean import's account gives its room back by itself.
    await app.waitForGone("[aria-label=任务] [role=status]", { timeout: 20_000 });
    await shoot(app, "library");
  });

  await t.test(
    "the workshop drafts a paper with a TikZ figure and a chart, compiles it and keeps a version",
    async () => {
      await takeToWorkshop(app, KEPT);
      await draftPaperWithFigures(app, gateway, path);
      for (const name of ["pipeline", "errors"]) assert.ok(existsSync(path(`figures/${name}.pdf`)), name);
      await openPanel(app, "版本");
      await app.waitFor(inWork("第 1 版"));
      const pdf = path(MAIN.replace(/\.tex$/, ".pdf"));
      // The figures' own words are in the paper: a TikZ label and a label of the chart's axis, both as text.
      for (const label of ["Message passing", "EGNN"]) assert.ok(words(pdf).includes(label), label);
      await openPanel(app, "PDF");
      await app.waitFor(inWork("Equivariance lowers"), SLOW);
      await shoot(app, "workshop");
      await openPanel(app, "版本");
    },
  );

  await t.test("the user saves the version and compiles it again in the writing stage", async () => {
    await app.fill(text("版本说明"), "投稿前");
    await app.click(inWork("保存工作稿为版本"));
    await app.waitFor(text("投稿前", "[aria-label=论文版本]"));
    await app.click(text("第 1 版的操作"));
    await app.click(text("复制到写作舱继续编辑"));
    await app.waitFor(text("Equivariance lowers", "[data-stage=writer]"), SLOW);
    await app.click(text("编译", '[data-stage="writer"] header'));
    await app.waitFor(text("成功", '[aria-label="编译状态"]'), SLOW);
    await app.waitFor(text("Equivariance lowers", '[aria-label="PDF 预览"]'), SLOW);
    await shoot(app, "writing", { theme: "dark" });
  });

  const manuscript = paragraphsDocx(join(app.home, "manuscript.docx"), PARAGRAPHS);
  const revised = join(app.home, "manuscript-修订版.docx");

  await t.test("a Word manuscript is polished, and its accepted changes come back as tracked changes", async () => {
    await app.press("Ctrl+5");
    await app.click(text("留痕精修", "[data-stage=review]"));
    await app.click(text("导入 .docx"));
    await app.answerFileDialog(manuscript);
    await app.waitFor(text("manuscript.docx"));
    await gateway.script({ when: "[P2]", text: JSON.stringify({ items: POLISHED }) });
    await app.click(text("开始精修"));
    await eventually(async () => (await app.count("[data-class=pending]")) === 3, { what: "three cards" });
    await app.click("article[data-class]:first-of-type [aria-label=采纳]");
    await app.click("article[data-class]:last-of-type [aria-label=采纳]");
    await shoot(app, "review");
    await app.click(text("导出修订版"));
    await app.answerFileDialog(revised);
    await eventually(() => existsSync(revised), { what: "the revised file" });
    // The two accepted changes are in the file as tracked changes, each with its reason as a comment.
    const { entries, paragraphs } = packageParts(revised);
    assert.equal(paragraphs.join("").match(/<w:ins /g)?.length, 2);
    assert.equal(strFromU8(entries["word/comments.xml"]).match(/主谓一致/g)?.length, 2);

    await showWordMode(app);
    await openDocxAt(app, revised);
    await app.waitFor(text("reaches", `${PAGE_TEXT} ins`));
    await app.waitFor(text("cover", `${PAGE_TEXT} ins`));
    assert.ok((await app.texts(`${PAGE_TEXT} del`)).includes("reach"));
    await shoot(app, "word", { readme: false });
  });

  await t.test("three reviewers and a chair judge the draft", async () => {
    await app.press("Ctrl+5");
    await app.click(text("投前体检", "[data-stage=review]"));
    await gateway.script(
      { when: "Manuscript Content:", text: assessment, repeat: true },
      { when: "| Conf:", text: CHAIR },
    );
    await app.click(text("开始模拟审稿"));
    await app.waitFor(text("Minor Revision", "[aria-label=综合裁决]"), SLOW);
    assert.equal(await app.count("article[aria-label^='Reviewer #']"), 3);
    await shoot(app, "review-panel", { readme: false });
  });

  await t.test("the slide agent's deck is checked and exported to PowerPoint and PDF", async () => {
    await app.press("Ctrl+6");
    await app.waitFor(text("默认研究项目 · 学术 PPT"), SLOW);
    const write = (file, content) => call("write", { filePath: path(file), content });
    await gateway.script(
      ...SLIDES.map((title, index) => write(`svg_output/slide_0${index + 1}.svg`, slide(title, index))),
      write("notes/total.md", notes),
      { text: "三页已写好" },
    );
    await say(app, "把论文做成汇报");
    await turnEndsWith(app, "三页已写好");
    await eventually(async () => (await app.count("[data-stage=ppt] [aria-label=幻灯片缩略图] button")) === 3);
    await app.click(text("渲染检查"));
    await app.waitFor("[data-stage=ppt] [aria-label=渲染检查结果]", SLOW);
    await shoot(app, "slides");
    const pptx = path(await exportAs(app, "导出 PPTX", ".pptx"));
    const entries = unzipSync(new Uint8Array(readFileSync(pptx)));
    const slideText = (number) => strFromU8(entries[`ppt/slides/slide${number}.xml`]);
    SLIDES.forEach((title, index) => assert.ok(slideText(index + 1).includes(title), title));
    const pdf = path(await exportAs(app, "导出 PDF", ".pdf"));
    assert.match(execFileSync("pdfinfo", [pdf], { encoding: "utf8" }), /^Pages:\s+3$/m);
    SLIDES.forEach((title) => assert.ok(words(pdf).includes(title), title));
  });
});
