// The formatting audit of the Word mode in the real window: a manuscript with numbering and citation faults shows
// each finding and its score, a profile taken from a template is kept, put in force and audited against, and when the
// core's audit gives no report the page's own check shows the same findings, score and summary.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { test } from "node:test";
import { eventually, launch, text } from "./support/app.mjs";
import { openDocx, PAGE_TEXT, showWordMode, standIn } from "./support/word.mjs";

const PANEL = 'aside[aria-label="规范体检"]';

/** A manuscript written by python-docx whose figures skip 2, which cites [3] that is not listed and lists [2] uncited. */
function flawedManuscript(path) {
  const script = `
import sys, docx
document = docx.Document()
document.add_paragraph("湖泊沉积记录与气候变化", style="Title")
document.add_heading("引言", level=1)
document.add_paragraph("前人工作表明沉积速率与降水相关 [1]，但年代模型仍有争议 [3]。")
document.add_paragraph("图1 采样点位置")
document.add_paragraph("本文给出新的年代框架。")
document.add_paragraph("图3 年代模型")
document.add_heading("参考文献", level=1)
document.add_paragraph("[1] 张三. 湖泊沉积. 地理学报, 2020.")
document.add_paragraph("[2] 李四. 气候变化. 科学通报, 2021.")
document.save(sys.argv[1])
`;
  execFileSync("/usr/bin/python3", ["-c", script, path]);
  return path;
}

/** A template whose Normal style sets 仿宋 at 12 pt on pages with 30 mm top margins. */
function journalTemplate(path) {
  const script = `
import sys, docx
from docx.shared import Mm, Pt
from docx.oxml.ns import qn
document = docx.Document()
normal = document.styles["Normal"]
normal.font.size = Pt(12)
normal.font.name = "Times New Roman"
normal.element.rPr.rFonts.set(qn("w:eastAsia"), "仿宋")
section = document.sections[0]
section.top_margin = Mm(30)
document.add_paragraph("模板示例")
document.save(sys.argv[1])
`;
  execFileSync("/usr/bin/python3", ["-c", script, path]);
  return path;
}

/** Clicks the gap in the figures' numbering, which points at the first figure caption, and waits for the cursor there. */
async function showsFirstCaption(app) {
  await app.click(`${PANEL} [data-issue="gap-图题-图-2"]`);
  await eventually(
    async () =>
      app.evaluate(
        () => window.getSelection()?.anchorNode?.parentElement?.closest("p")?.textContent === "图1 采样点位置",
      ),
    { what: "the cursor in the first figure caption" },
  );
}

/** The application with the flawed manuscript open and its audit shown. */
async function auditFlawedManuscript(t) {
  const app = await launch(t);
  await showWordMode(app);
  await openDocx(app, flawedManuscript(join(app.home, "flawed-source.docx")), "flawed.docx");
  await app.click('button[aria-label="规范体检"]');
  await app.waitFor(`${PANEL} [data-issue]`);
  return app;
}

const shownIssues = (app) => app.inspect(`${PANEL} [data-issue]`, (buttons) => buttons.map((b) => b.dataset.issue));

test("the audit of a flawed manuscript shows each finding, and a template's profile is kept and audited against", async (t) => {
  const app = await auditFlawedManuscript(t);
  const issues = await shownIssues(app);
  for (const id of ["gap-图题-图-2", "cite-missing-ref", "ref-uncited"])
    assert.ok(issues.includes(id), `${id} in ${issues}`);
  assert.match((await app.texts(`${PANEL} [aria-label="体检得分"]`))[0], /^\d+$/);
  assert.ok((await app.texts(PANEL)).join(" ").includes("正文引用编号在参考文献中缺失：[3]"));
  assert.ok((await app.texts(PANEL)).join(" ").includes("按「中文核心期刊」规范完成实测体检"));

  // A click on a finding puts the cursor into its block.
  await showsFirstCaption(app);

  await app.click(text("从 Word 模板提取规范"));
  await app.answerFileDialog(journalTemplate(join(app.home, "学报模板.docx")));
  await app.waitFor(text("已提取并启用「模板：学报模板」"));
  await eventually(async () => (await app.texts(PANEL)).join(" ").includes("按「学报模板」规范完成实测体检"), {
    what: "the audit against the extracted profile",
  });
  const kept = await app.evaluate(() => JSON.parse(localStorage.getItem("orvanta-word-profiles-v1")));
  assert.equal(kept.profiles.length, 1);
  assert.equal(kept.activeId, kept.profiles[0].id);
  assert.equal(kept.profiles[0].fonts.eastAsiaBody, "仿宋");
  assert.equal(kept.profiles[0].body.sizePt, 12);
  assert.equal(kept.profiles[0].page.topMm, 30);
  assert.ok((await app.texts(PAGE_TEXT)).join(" ").includes("湖泊沉积记录"));
  if (process.env.ORVANTA_SCREENSHOTS) await app.screenshot(join(process.env.ORVANTA_SCREENSHOTS, "word-audit.png"));
});

test("when the core's audit gives no report, the page's own check shows the report the core gave", async (t) => {
  const app = await auditFlawedManuscript(t);
  const report = async () => ({
    issues: await shownIssues(app),
    score: await app.texts(`${PANEL} [aria-label="体检得分"]`),
    summary: (await app.texts(PANEL)).join(" ").match(/按「.*?张图。/)?.[0],
  });
  const native = await report();
  assert.ok(native.summary, "the core's summary line");

  await app.evaluate(standIn, "docx_audit_document", { ok: false, issues: [], error: "测试桩" });
  await app.click(`${PANEL} button[aria-label="重新体检"]`);
  await app.waitFor(text("原生体检引擎未返回结果（测试桩），以下为页面内置体检的报告。", PANEL));
  assert.deepEqual(await report(), native);

  // Its findings point at their blocks as the core's do.
  await showsFirstCaption(app);
});
