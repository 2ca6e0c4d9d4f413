// The whole way from a question to a saved paper on a fresh profile, with the real agent, its real tools and real TeX.
import assert from "node:assert/strict";
import { readFileSync, writeFileSync } from "node:fs";
import { test } from "node:test";
import { text } from "./support/app.mjs";
import {
  call,
  callOurs,
  findLiterature,
  FOUND,
  lastPrompt,
  launchResearch,
  say,
  seeInLibrary,
  SLOW,
  takeToWorkshop,
  turnEndsWith,
} from "./support/research.mjs";
import { inWork, MAIN, MANUSCRIPT, openPanel, WORK, workspacePaths } from "./support/workshop.mjs";

const KEPT = FOUND.slice(0, 2);
const MARKED_LINE = 8;

async function markRegionAround(app, words) {
  await app.waitFor(inWork(words));
  const { left, top, right, bottom } = await app.inspect(inWork(words), ([line]) =>
    line.getBoundingClientRect().toJSON(),
  );
  await app.click(inWork("框选批注"));
  await app.drag({ x: left - 4, y: top - 3 }, { x: right + 4, y: bottom + 3 });
}

test("a question leads to literature, the library, and a cited, compiled and saved paper", async (t) => {
  const { app, gateway } = await launchResearch(t);
  await findLiterature(app, gateway, KEPT);
  await seeInLibrary(app, KEPT);
  await takeToWorkshop(app, KEPT);

  const path = await workspacePaths(app);
  const claim = { id: "C1", claim: "等变性使误差减半", evidence_type: "experiment_run", status: "partial" };
  const steps = [
    () => call("write", { filePath: path(MAIN), content: MANUSCRIPT }),
    () => callOurs("add_verified_ref", { doi_or_title: FOUND[0].doi }),
    (result) =>
      call("edit", {
        filePath: path(MAIN),
        oldString: "CITATION",
        newString: `\\cite{${JSON.parse(result).cite_key}}`,
      }),
    () => callOurs("upsert_claim", claim),
    () => callOurs("compile_latex"),
    () => ({ text: "初稿已完成。" }),
  ];
  await gateway.respondWith(({ body }) => steps.shift()?.(body.messages.at(-1).content));
  await say(app, "起草论文");
  await turnEndsWith(app, "初稿已完成");

  assert.ok(readFileSync(path("references.bib"), "utf8").includes(FOUND[0].doi));
  await app.waitFor(inWork(FOUND[0].title.slice(0, 24)));
  await app.waitFor(text("已通过", `${WORK} [role=tablist]`));
  await openPanel(app, "版本");
  await app.waitFor(inWork("第 1 版"));
  await openPanel(app, "材料");
  await app.waitFor(text("部分支持", "[aria-label=核心主张]"));
  await openPanel(app, "改动");
  assert.deepEqual(await app.texts("[aria-label=改动的文件] li"), [MAIN, "references.bib"]);
  await app.waitFor(`${WORK} .monaco-diff-editor .line-insert`);

  await t.test("a marked region names its source line and reaches the agent", async () => {
    await openPanel(app, "PDF");
    await markRegionAround(app, "Equivariance halves");
    await app.waitFor(text(`${MAIN}:${MARKED_LINE}`, "[aria-label=修改队列]"));
    await app.type("结论太强");
    const revise = call("edit", { filePath: path(MAIN), oldString: "halves", newString: "lowers" });
    await gateway.script(revise, callOurs("compile_latex"), { text: "已改好。" });
    await app.click(inWork("交给智能体修改"));
    await turnEndsWith(app, "已改好");
    assert.match(await lastPrompt(gateway), new RegExp(`${MAIN}:${MARKED_LINE} 附近：结论太强.*Equivariance halves`));
    await app.waitFor(inWork("Equivariance lowers"));
    assert.equal(await app.count("[aria-label=修改队列]"), 0);
  });

  await t.test("an earlier version still shows the earlier text", async () => {
    await openPanel(app, "版本");
    await app.click(text("查看 PDF", "[aria-label=论文版本] li:last-child"));
    await app.waitFor(inWork("Equivariance halves"));
    await app.click(inWork("回到工作稿"));
  });

  await t.test("a gate's finding leads to its line, where an edit mends it", async () => {
    const sound = readFileSync(path(MAIN), "utf8");
    writeFileSync(path(MAIN), sound.replace("{Results}\n", "{Results}\n\\cite{invented}"));
    await openPanel(app, "门禁");
    await app.click(inWork("完整性检查"));
    await app.click(text("invented", "[aria-label=阻塞问题]"));
    await app.waitUntil(() => document.activeElement.closest(".monaco-editor") !== null);
    await app.press("Shift+End", "Backspace");
    await app.waitFor(text("已通过", `${WORK} [role=tablist]`));
    assert.equal(readFileSync(path(MAIN), "utf8"), sound);
  });

  await t.test("the user compiles, saves a version and takes it to the writing stage", async () => {
    await app.click(text("编译", `${WORK} > div`));
    await app.waitFor(text("编译成功"), SLOW);
    await app.waitForGone("[data-sonner-toast]");
    await openPanel(app, "版本");
    await app.fill(text("版本说明"), "投稿前");
    await app.click(inWork("保存工作稿为版本"));
    await app.waitFor(text("投稿前", "[aria-label=论文版本]"));
    await app.click(text("第 1 版的操作"));
    await app.click(text("复制到写作舱继续编辑"));
    await app.waitFor(text("halves", "[data-stage=writer]"), SLOW);
  });
});
