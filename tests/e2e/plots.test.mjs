// The agent's plot tool through the real tool server and the real page, on a machine without the package index.
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { dirname } from "node:path";
import { test } from "node:test";
import { text } from "./support/app.mjs";
import { callOurs, launchResearch, say, SLOW, turnEndsWith } from "./support/research.mjs";
import { workspacePaths } from "./support/workshop.mjs";

const OFFLINE = "Pyodide 统计绘图失败: Pyodide WASM 科研引擎加载失败（可能处于离线状态或 CDN 受限）：";

test("two plots at once are both answered with the offline message, by one worker and one runtime load", async (t) => {
  const { app, gateway } = await launchResearch(t);
  const path = await workspacePaths(app);
  mkdirSync(dirname(path("data/trial.csv")), { recursive: true });
  writeFileSync(path("data/trial.csv"), "arm,score\nA,1.2\nA,1.4\nB,2.1\nB,2.3\n");
  await app.press("Ctrl+3");
  await app.waitFor(text("默认研究项目 · 论文工坊"), SLOW);

  // The page makes its figure worker on the first plot; every worker it starts from now on is noted, with what it is
  // sent and what it answers.
  await app.evaluate(() => {
    window.startedWorkers = [];
    window.workerTraffic = [];
    window.Worker = class extends window.Worker {
      constructor(url, options) {
        super(url, options);
        window.startedWorkers.push(options?.name);
        this.addEventListener("message", ({ data }) => window.workerTraffic.push(`${data.type} ${data.id}`));
      }

      postMessage(message, ...rest) {
        window.workerTraffic.push(`sent ${message.id}`);
        super.postMessage(message, ...rest);
      }
    };
  });
  const plot = (output_name) => callOurs("run_data_plot", { data_file: "data/trial.csv", output_name });
  await gateway.script(
    { toolCalls: [...plot("fig_a").toolCalls, ...plot("fig_b").toolCalls] },
    { text: "两张图都画不了。" },
  );
  await say(app, "请画出两组得分的柱状图。");
  await turnEndsWith(app, "两张图都画不了");

  const answers = (await gateway.requests()).at(-1).body.messages.filter(({ role }) => role === "tool");
  assert.equal(answers.length, 2);
  // The cause names the package that the index did not give, so the packages were asked of the index.
  const offline = new RegExp(`${OFFLINE}[\\w-]+: `);
  for (const { content } of answers) assert.match(JSON.stringify(content), offline);
  assert.deepEqual(await app.evaluate(() => window.startedWorkers), ["pyodide-figure"]);
  // The second job reached the worker while the first one's runtime was loading, and joined that load: only the first
  // job hears of loading, and both fail together.
  const traffic = await app.evaluate(() => window.workerTraffic);
  const kinds = traffic.map((line) => line.split(" ")[0]);
  const [secondSent, firstStatus, firstAnswer] = [
    kinds.lastIndexOf("sent"),
    kinds.indexOf("status"),
    kinds.indexOf("error"),
  ];
  assert.ok(firstStatus < secondSent && secondSent < firstAnswer, traffic.join("\n"));
  assert.deepEqual(kinds.slice(firstAnswer), ["error", "error"]);
  const heardLoading = traffic.filter((line) => line.startsWith("status")).map((line) => line.split(" ")[1]);
  assert.deepEqual(new Set(heardLoading), new Set([traffic[0].split(" ")[1]]));
});
