// The paper workshop with the real agent, its real tools and real TeX.
import assert from "node:assert/strict";
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { eventually, text } from "./support/app.mjs";
import {
  call,
  callOurs,
  FOUND,
  lastPrompt,
  launchResearch,
  LOG,
  say,
  sees,
  SLOW,
  turnEndsWith,
} from "./support/research.mjs";

const WORK = "[aria-label=论文工作区]";
const MAIN = "manuscript/main.tex";
const MARKED_LINE = 8;
const MANUSCRIPT = String.raw`\documentclass{article}
\begin{document}
\section{Introduction}
Graph networks predict molecular properties CITATION.

\section{Results}

Equivariance halves the error on every target that we measured.

\bibliographystyle{plain}
\bibliography{references}
\end{document}
`;

const openPanel = (app, name) => app.click(text(name, `${WORK} [role=tablist]`));
const inWork = (words) => text(words, WORK);

async function openWorkshop(t) {
  const research = await launchResearch(t);
  const { app } = research;
  const [{ projectId, name: projectName }] = await app.invoke("library_list_research_projects");
  const { workspace_dir } = await app.invoke("opencode_ensure_project_workspace", {
    projectId,
    projectName,
    scaffoldStandard: false,
  });
  await app.press("Ctrl+3");
  await app.waitFor(text(`${projectName} · 论文工坊`), SLOW);
  return { ...research, path: (file) => join(workspace_dir, file) };
}

async function markRegionAround(app, words) {
  await app.waitFor(inWork(words));
  const { left, top, right, bottom } = await app.inspect(inWork(words), ([line]) =>
    line.getBoundingClientRect().toJSON(),
  );
  await app.click(inWork("框选批注"));
  await app.drag({ x: left - 4, y: top - 3 }, { x: right + 4, y: bottom + 3 });
}

test("the agent writes, cites and compiles, and everything it made appears by itself", async (t) => {
  const { app, gateway, path } = await openWorkshop(t);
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

test("a command waits for permission, also a sub-agent's, and a question for its answer", async (t) => {
  const { app, gateway, path } = await openWorkshop(t);
  const touch = (file) => call("bash", { command: `touch ${file}`, description: "Make a file" });
  await app.click(text("完全权限"));
  await app.waitFor(text("已切换为安全询问模式"), SLOW);
  await gateway.script(touch("refused.txt"));
  await say(app, "运行命令");
  await sees(app, "需要你的批准");
  await app.reload();
  await app.press("Ctrl+3");
  await app.click(text("拒绝", LOG));
  await turnEndsWith(app, "已拒绝");
  assert.equal(existsSync(path("refused.txt")), false);

  const options = ["期刊", "会议"].map((label) => ({ label, description: `投${label}` }));
  await gateway.script(
    call("todowrite", { todos: [{ content: "画出损失曲线", status: "in_progress", priority: "high" }] }),
    call("task", { description: "准备数据", prompt: "准备数据", subagent_type: "data-plotter" }),
    touch("allowed.txt"),
    { text: "数据已就绪" },
    call("question", { questions: [{ question: "投到哪里？", header: "去向", options }] }),
    { text: "明白了" },
  );
  await say(app, "继续");
  await sees(app, "需要你的批准");
  await app.waitFor(text("任务 0/1"));
  await app.click(text("允许一次", LOG));
  await sees(app, "投到哪里？");
  assert.equal(existsSync(path("allowed.txt")), true);
  await app.click(text("会议", LOG));
  await app.click(text("提交回答", LOG));
  await turnEndsWith(app, "明白了");
  assert.match(await lastPrompt(gateway), /投到哪里？\\"=\\"会议/);
  await app.click(text("委派子代理", LOG));
  await sees(app, "数据已就绪");
  await openPanel(app, "改动");
  await app.waitFor(text("allowed.txt", "[aria-label=改动的文件]"));
});

test("a template and the main file reach the agent, and the editor never overwrites its work", async (t) => {
  const { app, gateway, path } = await openWorkshop(t);
  for (const file of [MAIN, "draft.tex"]) app.putFile(path(file), MANUSCRIPT);
  await app.press("Ctrl+1", "Ctrl+3");
  await openPanel(app, "文件");
  await app.click(inWork("draft.tex"));
  await app.click(inWork("设为主稿"));
  await app.waitFor(text("已将 draft.tex 设为主稿"));

  await app.click(text("选择论文模板"));
  await app.click(text("中文论文", "[role=dialog]"));
  await app.click(text("使用此模板"));
  await app.waitForGone("[role=dialog]");
  await gateway.script({ text: "收到" });
  await say(app, "按模板改写");
  await turnEndsWith(app, "收到");
  const [, template] = /当前主稿是 draft\.tex.*参考文件是 (\S+\.tex)/.exec(await lastPrompt(gateway));
  assert.match(readFileSync(path(template), "utf8"), /ctexart/);

  await app.click(`${WORK} .monaco-editor .view-line`);
  await app.type("% mine");
  writeFileSync(path("draft.tex"), "theirs");
  await app.waitFor(inWork("文件在磁盘上也被修改了"));
  assert.equal(readFileSync(path("draft.tex"), "utf8"), "theirs");
  await app.click(inWork("保留我的"));
  await eventually(() => readFileSync(path("draft.tex"), "utf8").includes("% mine"));
});
