// The explore stage, and the conversation that it shares with the workshop, with the real agent.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { eventually, text } from "./support/app.mjs";
import {
  activeProject,
  addToProject,
  call,
  callOurs,
  choose,
  CITING,
  FOUND,
  killAgent,
  lastPrompt,
  launchResearch,
  LOG,
  POOL,
  say,
  sees,
  SLOW,
  turnEndsWith,
} from "./support/research.mjs";

const PLAN = {
  scope: "图神经网络在分子性质预测中的方法",
  queries: ["graph networks molecular", "equivariant molecular energies"],
  include: ["有公开基准结果"],
  exclude: ["纯综述性社论"],
  questions: ["是否包括蛋白质？"],
};

/** Cites the first passage that the search returned, as the agent is told to. */
function answerWithCitation({ body }) {
  const [link] = /#nerith-evidence-\w+/.exec(JSON.stringify(body.messages.at(-1)));
  return {
    text: `误差下降了 $18\\%$ [Ling · 摘要](${link})，另有一说 [某文](#nerith-evidence-0000000000000000)。调研完毕。`,
  };
}

test("a question becomes a plan, then papers, which go to the project and stay there", async (t) => {
  const { app, gateway, internet } = await launchResearch(t);
  const { projectId, name } = await activeProject(app);
  await app.click(text("检索选项"));
  await app.fill(text("起始年"), "2020");
  await app.click(text("优先综述"));
  await app.press("Escape");

  await gateway.script({ text: `先确认计划。\n\n\`\`\`research-plan\n${JSON.stringify(PLAN)}\n\`\`\`` });
  await say(app, "图神经网络怎样预测分子性质？");
  await turnEndsWith(app, "调研计划确认");
  assert.match(await lastPrompt(gateway), /优先综述/);
  assert.deepEqual(internet.requests, []);

  await gateway.script(callOurs("search_online_papers", { query: PLAN.queries[0], project_id: projectId }));
  await gateway.respondWith(answerWithCitation);
  await app.click(text("编辑计划"));
  await app.fill(text("排除标准（每行一条）"), "预印本\n\n");
  await app.fill(text(PLAN.questions[0]), "不包括");
  await app.click(text("确认并开始检索"));
  await turnEndsWith(app, "调研完毕");
  assert.match(await lastPrompt(gateway), /排除标准：\\n- 预印本\\n补充说明.*是否包括蛋白质？ 不包括/);
  assert.match(internet.requests.find(({ host }) => host === "api.openalex.org").search, /from_publication_date:2020/);
  assert.deepEqual((await app.texts(`${POOL} article h3`)).sort(), FOUND.map(({ title }) => title).sort());
  assert.equal(await app.count(text("回答引用", POOL)), 1);
  assert.equal(await app.count(text("确认并开始检索")), 0);
  await app.waitFor(text("以下来源未能返回结果", POOL));
  await app.waitFor(`${LOG} .katex`);

  await t.test("a citation shows its passage, and an invented one says so", async () => {
    await app.click(text("Ling · 摘要"));
    await app.waitFor(text("by 18 percent", "[aria-label=引用出处]"));
    await app.press("Escape");
    await app.click(text("某文"));
    await app.waitFor(text("没有这条出处"));
    await app.press("Escape");
  });

  await t.test("the snowball needs a seed, and adds what it finds to the pool", async () => {
    await app.click(text("追踪引文", POOL));
    await app.waitFor(text("请至少选择 1 篇正种子文献后再追踪引文"));
    const [{ title, doi }, , unrelated] = FOUND;
    await gateway.script(callOurs("snowball_graph", { positive_seeds: [{ title, doi }] }), { text: "追踪完毕。" });
    await choose(app, FOUND[0]);
    await app.click(text("与主题无关", `${POOL} [aria-label="${unrelated.title}"]`));
    await app.click(text("追踪引文", POOL));
    await turnEndsWith(app, "追踪完毕");
    assert.match(await lastPrompt(gateway), new RegExp(`正种子.*${doi}.*负种子.*${unrelated.doi}`));
    await app.waitFor(text(CITING.title, POOL));
  });

  await t.test("the report stands on its own", async () => {
    await app.click(text("导出调研报告"));
    await app.answerFileDialog(join(app.home, "report.md"));
    const report = await eventually(() => readFileSync(join(app.home, "report.md"), "utf8"));
    assert.match(report, new RegExp(`^# ${name}-调研报告-\\d{4}-\\d\\d-\\d\\d\n`));
    assert.match(report, /\[Ling · 摘要\]\(https:\/\/doi.org\/10.5555\/graph.1\d\).*某文，出处待核实/);
    assert.match(report, /候选文献（4 篇）/);
  });

  await addToProject(app, [FOUND[1]]);
  await eventually(async () => (await activeProject(app)).assignedPaperIds.length === 2);

  await app.restart();
  await sees(app, "追踪完毕");
  await app.waitFor(text("已在项目", POOL));
});

test("a turn survives a switch of stage or project, and the next one works after a crash", async (t) => {
  const { app, gateway } = await launchResearch(t);
  const other = await app.invoke("library_create_research_project", { input: { name: "另一课题" } });
  await app.reload();
  const switchProject = async (name) => {
    await app.click("[aria-label=切换研究项目]");
    await app.click(text(name, "[role=listbox]"));
    await app.waitFor(text(`探索 · ${name}`), SLOW);
  };
  await switchProject("默认研究项目");

  await gateway.script({ when: "第一问", text: "第一问的回答", fault: "stall_before_end" });
  await say(app, "第一问");
  await sees(app, "第一问的回答");
  await app.press("Ctrl+2");
  await app.waitFor(text("后台任务运行中", "nav"));
  await app.press("Ctrl+1");
  await switchProject(other.name);
  await app.waitFor(text("后台任务运行中", "nav"));
  await gateway.script({ when: "别处的问题", text: "别处的回答" });
  await say(app, "别处的问题");
  await turnEndsWith(app, "别处的回答");
  assert.doesNotMatch(await app.waitFor(LOG), /第一问/);

  await switchProject("默认研究项目");
  await sees(app, "第一问的回答");
  await app.waitFor("button[aria-label=停止]");
  await gateway.release();
  await turnEndsWith(app, "第一问的回答");
  assert.doesNotMatch(await app.waitFor(LOG), /别处/);
  await app.waitForGone(text("后台任务运行中", "nav"));

  await gateway.script({ text: "写到一半", fault: "stall_before_end" }, { text: "这次写完了" });
  await say(app, "第二问");
  await sees(app, "写到一半");
  await killAgent(app);
  await sees(app, "智能体意外中断");
  await app.click(text("重试", LOG));
  await turnEndsWith(app, "这次写完了");
  assert.match(await lastPrompt(gateway), /第一问的回答/);
  assert.equal(await app.count(`${LOG} [role=alert]`), 0);
});

test("attachments, stop, a refused request, going back, and compaction", async (t) => {
  const { app, gateway } = await launchResearch(t);
  app.putFile("trial/runs/loss.csv", "epoch,loss\n1,0.25\n");
  app.putFile("trial/notes/first.md");
  await app.click(text("添加附件"));
  await app.click(text("添加文件夹…"));
  await app.answerFileDialog(join(app.home, "trial"));
  await app.waitFor(text("不附带 trial"));
  await gateway.script(call("read", { filePath: "attachments/trial/runs/loss.csv" }), { text: "读到了" });
  await say(app, "看看数据");
  await turnEndsWith(app, "读到了");
  assert.match(await lastPrompt(gateway), /附件：attachments\/trial\/.*1,0\.25/);

  await gateway.script({ text: "很长的回答", fault: "stall_before_end" });
  await say(app, "问错了");
  await sees(app, "很长的回答");
  await app.click("button[aria-label=停止]");
  await turnEndsWith(app, "已停止");

  await app.click(text("修改这条消息后继续", `${LOG} [aria-label=我的消息]:nth-of-type(3)`));
  await app.waitFor(text("修改后继续 · 2"));
  await eventually(async () => (await app.texts("textarea"))[0] === "问错了");
  await gateway.script({ status: 402, body: { error: { message: "余额不足" } } });
  await say(app, "问对了");
  await app.waitFor(text("余额不足", `${LOG} [role=alert]`), SLOW);
  await gateway.script({ text: "答对了" });
  await app.click(text("重试", LOG));
  await turnEndsWith(app, "答对了");
  assert.doesNotMatch(await lastPrompt(gateway), /问错了/);

  await gateway.script({ text: "此前讨论了数据。" });
  await app.click(text("会话操作"));
  await app.click(text("压缩上下文"));
  await app.waitFor(text("已压缩当前探索会话上下文，释放窗口空间"), SLOW);
  await app.click(text("此前的对话已压缩为摘要"));
  await sees(app, "此前讨论了数据。");
});
