// The paper workshop with the real agent and its real tools: permissions, questions, templates and the editor.
import assert from "node:assert/strict";
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { test } from "node:test";
import { eventually, text } from "./support/app.mjs";
import { call, lastPrompt, launchResearch, LOG, say, sees, SLOW, turnEndsWith } from "./support/research.mjs";
import { inWork, MAIN, MANUSCRIPT, openPanel, WORK, workspacePaths } from "./support/workshop.mjs";

async function openWorkshop(t) {
  const research = await launchResearch(t);
  const { app } = research;
  const path = await workspacePaths(app);
  await app.press("Ctrl+3");
  await app.waitFor(text("默认研究项目 · 论文工坊"), SLOW);
  return { ...research, path };
}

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

/** Hands the message box a file as a drop from another program would, and gives whether the box took it. */
const dropOn = (app, name, content) =>
  app.evaluate(
    (name, content) => {
      const box = document.querySelector("[data-stage]:not([inert]) textarea[aria-label=给智能体的消息]");
      const carried = new DataTransfer();
      carried.items.add(new File([content], name));
      const over = new DragEvent("dragover", { dataTransfer: carried, bubbles: true, cancelable: true });
      box.dispatchEvent(over);
      box.dispatchEvent(new DragEvent("drop", { dataTransfer: carried, bubbles: true, cancelable: true }));
      return over.defaultPrevented;
    },
    name,
    content,
  );

test("a pasted picture and a dropped file reach the agent", async (t) => {
  const { app, gateway, path } = await openWorkshop(t);
  await app.pasteScreenshot("[data-stage]:not([inert]) textarea[aria-label=给智能体的消息]");
  await app.waitFor("[data-stage]:not([inert]) img[src^='data:image/png']");
  assert.equal(await dropOn(app, "table.csv", "a,b\n1,2\n"), true);
  await app.waitFor(text("不附带 table.csv"));
  // The workspace's listing leaves logs out, and an earlier one must not be replaced all the same.
  for (const run of ["first", "second"]) await dropOn(app, "run.log", run);
  await app.waitFor(text("不附带 run-2.log"));
  assert.deepEqual(
    ["run.log", "run-2.log"].map((name) => readFileSync(path(`attachments/${name}`), "utf8")),
    ["first", "second"],
  );

  await gateway.script({ text: "看到了" });
  await say(app, "看看这些");
  await turnEndsWith(app, "看到了");
  const sent = JSON.stringify((await gateway.requests()).at(-1).body.messages.at(-1).content);
  assert.equal(sent.match(/data:image\/png;base64,/g)?.length, 1);
  assert.match(sent, /附件：attachments\/pasted-\d+\.png.*附件：attachments\/table\.csv/);
  assert.equal(readFileSync(path("attachments/table.csv"), "utf8"), "a,b\n1,2\n");
});
