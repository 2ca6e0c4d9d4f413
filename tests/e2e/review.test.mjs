// The review stage in the real window, with a scripted gateway: polish cards from a Word file that LibreOffice made,
// a panel of reviewers that can be stopped, and a rebuttal from a PDF of comments whose letter compiles.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { test } from "node:test";
import { strFromU8, unzipSync } from "fflate";
import { eventually, launch, text } from "./support/app.mjs";
import { startGateway } from "./support/gateway.mjs";
import { PARAGRAPHS, POLISHED } from "./support/review.mjs";
import { typeset } from "./support/typeset.mjs";

const CARDS = "article[data-class]";

const CHAIR = JSON.stringify({
  overallDecision: "Minor Revision",
  overallScore: "7.6",
  metaSummary: "整体扎实，需补充方差与消融。",
  priorityChecklist: ["P0: 补充多次运行的方差", "P1: 补充稀疏率消融"],
});
const REBUTTAL = JSON.stringify({
  openingStatement: "We thank the reviewers & the chair for their careful reading.",
  issues: [
    {
      id: "R1-Q1",
      reviewer: "Reviewer #1",
      severity: "major",
      stance: "skeptical",
      experimentTier: "must_do",
      summary: "Sparsity ablation",
      originalQuote: "The ablation of the sparsity ratio is missing.",
      strategy: "补做稀疏率消融并在第 4.3 节报告",
      draftedResponse: "We added the ablation.\n[INSERT EXPERIMENTAL RESULT: accuracy per ratio]",
    },
    {
      id: "R2-Q1",
      reviewer: "Reviewer #2",
      severity: "question",
      stance: "constructive",
      experimentTier: "explain_only",
      summary: "基线差异",
      draftedResponse: "我们在第 4 节说明了基线设置的差异。",
    },
  ],
});

/** Runs LibreOffice on `file` in a folder of its own and gives the bytes of the file it makes. */
function convertWithLibreOffice(file, format, made) {
  const folder = mkdtempSync(join(tmpdir(), "orvanta-office-"));
  try {
    const profile = `-env:UserInstallation=file://${join(folder, "profile")}`;
    execFileSync("soffice", [profile, "--headless", "--convert-to", format, "--outdir", folder, file], {
      stdio: "ignore",
      timeout: 120_000,
    });
    return readFileSync(join(folder, made));
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

/** A .docx as LibreOffice writes it, from one paragraph a line. */
function libreOfficeDocx(lines) {
  const folder = mkdtempSync(join(tmpdir(), "orvanta-docx-"));
  try {
    writeFileSync(join(folder, "paper.txt"), lines.join("\n"));
    return convertWithLibreOffice(join(folder, "paper.txt"), "docx:MS Word 2007 XML", "paper.docx");
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

/** The body of the document as LibreOffice reads a .docx, in its own format. */
function asLibreOfficeReadsIt(docx) {
  const name = docx
    .split("/")
    .at(-1)
    .replace(/\.docx$/, ".odt");
  return strFromU8(unzipSync(convertWithLibreOffice(docx, "odt", name))["content.xml"]);
}

const assessment = (score) =>
  JSON.stringify({
    score,
    confidence: "4/5",
    summary: "方法清楚，但缺少方差报告。",
    majorWeaknesses: ["未报告多次运行的方差"],
    anchoredFindings: [
      {
        severity: "major",
        category: "experiment",
        quote: "reach 95.3% accuracy",
        issue: "缺少方差",
        fix: "补充 5 次运行",
      },
    ],
  });

async function openReview(t) {
  const gateway = await startGateway();
  t.after(() => gateway.stop());
  const app = await launch(t, { env: { ...gateway.env, https_proxy: "http://127.0.0.1:1" } });
  await app.click(text("审润回稿", "nav"));
  await app.waitFor("[data-stage=review] [aria-label=共享文稿]");
  return { app, gateway };
}

const classes = (app) => app.inspect(CARDS, (cards) => cards.map((card) => card.dataset.class));

test("a Word file is polished into cards; the paragraph the model left out fails alone", async (t) => {
  const { app, gateway } = await openReview(t);
  const docx = app.putFile("paper.docx", libreOfficeDocx(PARAGRAPHS));
  await app.click(text("导入 .docx"));
  await app.answerFileDialog(docx);
  await app.waitFor(text("paper.docx"));

  await gateway.script(
    { when: "[P2]", text: JSON.stringify({ items: POLISHED.filter(({ id }) => id !== "P2") }) },
    { when: PARAGRAPHS[1], text: "", repeat: true },
  );
  await app.click(text("开始精修"));
  await eventually(async () => (assert.deepEqual(await classes(app), ["pending", "failed", "pending"]), true));
  await app.waitFor(text("模型返回为空或被截断，已保留原文（可点击「重试」或直接手动编辑）"));
  assert.deepEqual(await app.texts("[data-class=pending] ins"), ["reaches", "cover"]);

  await app.click(`${CARDS}:first-of-type [aria-label=采纳]`);
  await app.click(text("已采纳", "[role=tablist]"));
  assert.deepEqual(await classes(app), ["accepted"]);
  await app.click(text("失败", "[role=tablist]"));
  assert.deepEqual(await classes(app), ["failed"]);
});

const RUBRICS = [
  ["SCI 期刊 / 顶会", "Reviewer #1", "Minor Revision"],
  ["中文核心 / 学位盲审", "盲审专家 #1", "小修后录用"],
  ["NSFC 基金本子", "函评专家 #1", "建议资助 (B)"],
  ["揭榜挂帅 / 工程规划书", "评审专家 #1", "补充材料后立项"],
];

test("pasted text is exported as a new Word file with tracked changes, and the cards survive a restart", async (t) => {
  const { app, gateway } = await openReview(t);
  await app.fill("[aria-label=粘贴文稿]", PARAGRAPHS.join("\n\n"));
  await gateway.script({ when: "[P2]", text: JSON.stringify({ items: POLISHED }) });
  await app.click(text("开始精修"));
  await app.waitFor("[data-class=pending]");
  await app.click(`${CARDS}:first-of-type [aria-label=采纳]`);

  const exported = join(app.home, "manuscript-修订版.docx");
  await app.click(text("导出修订版"));
  await app.answerFileDialog(exported);
  await eventually(() => existsSync(exported));
  const content = asLibreOfficeReadsIt(exported);
  assert.equal((content.match(/<text:changed-region/g) ?? []).length, 2);

  await app.restart();
  await app.click(text("审润回稿", "nav"));
  await eventually(async () => (assert.deepEqual(await classes(app), ["accepted", "pending", "pending"]), true));
});

test("three reviewers and the chair decide under each rubric; a stop keeps the finished reviews", async (t) => {
  const { app, gateway } = await openReview(t);
  await app.click(text("投前体检"));
  await app.fill("[aria-label=粘贴文稿]", PARAGRAPHS.join("\n\n"));

  for (const [label, firstReviewer, decision] of RUBRICS) {
    await gateway.reset();
    await gateway.script(
      { when: "Manuscript Content:", text: assessment("8/10"), repeat: true },
      { when: "| Conf:", text: JSON.stringify({ ...JSON.parse(CHAIR), overallDecision: decision }) },
    );
    await app.click("[aria-label=评审量表][role=combobox]");
    await app.click(text(label, "[role=listbox]"));
    await app.click(text("开始模拟审稿"));
    await app.waitFor(text(decision, "[aria-label=综合裁决]"));
    assert.deepEqual(await app.texts("[aria-label=综合裁决] .font-serif"), ["7.6 / 10"]);
    assert.equal(await app.count(`article[aria-label="${firstReviewer}"]`), 1);
  }

  await gateway.reset();
  await app.click("[aria-label=评审量表][role=combobox]");
  await app.click(text(RUBRICS[0][0], "[role=listbox]"));
  await gateway.script(
    { whenBody: "You are Reviewer #3", text: "", fault: "hang" },
    { when: "Manuscript Content:", text: assessment("6/10"), repeat: true },
  );
  await app.click(text("开始模拟审稿"));
  await app.waitFor(text("专家评审中"));
  await app.click(text("停止"));
  await app.waitFor(text("已停止生成：保留已完成的 2/3 位专家意见。"));
  assert.equal(await app.count("article[aria-label^=Reviewer]"), 2);
  assert.equal(await app.count("[data-sonner-toast][data-type=error]"), 0);
});

test("comments from a PDF become triaged issues and a letter whose LaTeX compiles", async (t) => {
  const { app, gateway } = await openReview(t);
  const comments = typeset(String.raw`\documentclass{article}\begin{document}
Reviewer 1: The ablation of the sparsity ratio is missing.\par
Reviewer 2: Please explain why the baseline differs.\end{document}`);
  await app.click(text("返修回稿"));
  await app.click(text("导入 .pdf / .docx / .txt"));
  await app.answerFileDialog(app.putFile("comments.pdf", comments));
  await eventually(async () =>
    /sparsity ratio/.test(await app.inspect("[aria-label=审稿意见]", ([area]) => area.value)),
  );

  await gateway.script({ when: "Reviewer Comments:", text: REBUTTAL });
  await app.click(text("两阶段（先拆解策略）"));
  await app.click(text("生成回复信"));
  await app.waitFor(text("必补实验", "article[aria-label=R1-Q1]"));
  await app.waitFor(text("仅解释澄清", "article[aria-label=R2-Q1]"));
  await app.waitFor(text("含待补充占位符，提交前需填入真实数据"));

  const letter = join(app.home, "response_to_reviewers.tex");
  await app.click(text("导出 .tex"));
  await app.answerFileDialog(letter);
  await eventually(() => existsSync(letter));
  const folder = mkdtempSync(join(tmpdir(), "orvanta-letter-"));
  t.after(() => rmSync(folder, { recursive: true, force: true }));
  writeFileSync(join(folder, "letter.tex"), readFileSync(letter));
  execFileSync("xelatex", ["-interaction=nonstopmode", "-halt-on-error", "letter.tex"], {
    cwd: folder,
    stdio: "ignore",
  });
  assert.ok(existsSync(join(folder, "letter.pdf")));
});

test("the three tabs, light and dark, large and small", async (t) => {
  const { app, gateway } = await openReview(t);
  const folder = process.env.ORVANTA_SCREENSHOTS ?? join(app.home, "screenshots");
  await app.fill("[aria-label=粘贴文稿]", PARAGRAPHS.join("\n\n"));
  await gateway.script(
    { when: "[P2]", text: JSON.stringify({ items: POLISHED }) },
    { when: "Manuscript Content:", text: assessment("7/10"), repeat: true },
    { when: "| Conf:", text: CHAIR },
    { when: "Reviewer Comments:", text: REBUTTAL },
  );
  await app.click(text("开始精修"));
  await app.waitFor("[data-class=pending]");
  await app.click(text("投前体检"));
  await app.click(text("开始模拟审稿"));
  await app.waitFor(text("Minor Revision", "[aria-label=综合裁决]"));
  await app.click(text("返修回稿"));
  await app.fill("[aria-label=审稿意见]", "Reviewer 1: The ablation of the sparsity ratio is missing.");
  await app.click(text("两阶段（先拆解策略）"));
  await app.click(text("生成回复信"));
  await app.waitFor("article[aria-label=R1-Q1]");
  for (const theme of ["light", "dark"]) {
    if (theme === "dark") await app.click(text("深色", "nav"));
    for (const [width, height] of [
      [1400, 900],
      [960, 640],
    ]) {
      await app.resize(width, height);
      for (const [tab, name] of [
        ["投前体检", "peer_review"],
        ["留痕精修", "polish"],
        ["返修回稿", "rebuttal"],
      ]) {
        await app.click(text(tab, "[role=tablist]"));
        await app.screenshot(join(folder, `review-${name}-${theme}-${width}x${height}.png`));
      }
    }
  }
  assert.ok(existsSync(join(folder, "review-rebuttal-dark-960x640.png")));
});

/** The paragraphs of a package's main part, as XML. */
function paragraphsOf(docx) {
  const xml = strFromU8(unzipSync(docx)["word/document.xml"]);
  return [...xml.matchAll(/<w:p[ >].*?<\/w:p>/gs)].map(([paragraph]) => paragraph);
}

/** A paragraph's text once every change in it is accepted, or rejected. */
function textAfter(paragraph, decision) {
  const dropped = decision === "accept" ? /<w:del\b.*?<\/w:del>/gs : /<w:ins\b.*?<\/w:ins>/gs;
  const kept =
    decision === "accept" ? /<w:t(?: [^>]*)?>(.*?)<\/w:t>/gs : /<w:(?:t|delText)(?: [^>]*)?>(.*?)<\/w:(?:t|delText)>/gs;
  return [...paragraph.replace(dropped, "").matchAll(kept)].map((match) => match[1]).join("");
}

test("accepted cards go into the Word file as tracked changes with their reasons, and nothing else changes", async (t) => {
  const { app, gateway } = await openReview(t);
  const original = libreOfficeDocx(PARAGRAPHS);
  const docx = app.putFile("paper.docx", original);
  await app.click(text("导入 .docx"));
  await app.answerFileDialog(docx);
  await app.waitFor(text("paper.docx"));
  await gateway.script({ when: "[P2]", text: JSON.stringify({ items: POLISHED }) });
  await app.click(text("开始精修"));
  await eventually(async () => (assert.deepEqual(await classes(app), ["pending", "pending", "pending"]), true));
  await app.click(`${CARDS}:first-of-type [aria-label=采纳]`);
  await app.click(`${CARDS}:last-of-type [aria-label=拒绝]`);

  const exported = join(app.home, "paper-修订版.docx");
  await app.click(text("导出修订版"));
  await app.answerFileDialog(exported);
  await app.waitFor(text("写入 1 处"));

  const before = paragraphsOf(original);
  const after = paragraphsOf(readFileSync(exported));
  assert.deepEqual(
    after.map((paragraph) => textAfter(paragraph, "reject")),
    PARAGRAPHS,
  );
  assert.deepEqual(
    after.map((paragraph) => textAfter(paragraph, "accept")),
    [POLISHED[0].revised, PARAGRAPHS[1], PARAGRAPHS[2]],
  );
  assert.deepEqual(after.slice(1), before.slice(1));

  // LibreOffice reads the package back with one tracked deletion and insertion and the comment with its reason.
  const content = asLibreOfficeReadsIt(exported);
  assert.ok((content.match(/<text:changed-region/g) ?? []).length >= 2);
  assert.match(content, /<office:annotation\b.*主谓一致/s);
});
