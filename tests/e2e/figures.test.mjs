// Diagrams that the agent asks for and the real page draws, exported by the core as vector figures.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { test } from "node:test";
import { text } from "./support/app.mjs";
import { activeProject, callOurs, lastPrompt, launchResearch, say, SLOW, turnEndsWith } from "./support/research.mjs";
import { openPanel, WORK, workspacePaths } from "./support/workshop.mjs";

const FLOW = "flowchart LR\n  data[数据] --> model[模型]\n  model --> eval{评估}\n  eval -- 通过 --> paper[论文]";
const SEQUENCE = "sequenceDiagram\n  Agent->>Core: render\n  Core->>Page: draw\n  Page-->>Core: svg";
const CHART = {
  xAxis: { type: "category", data: ["A", "B", "C"] },
  yAxis: { type: "value" },
  series: [{ type: "bar", data: [3, 7, 5] }],
};

test("two Mermaid diagrams and a chart asked for at once are drawn by the page and exported as vector PDFs", async (t) => {
  const { app, gateway } = await launchResearch(t);
  const { projectId: project_id } = await activeProject(app);
  const path = await workspacePaths(app);
  // The workshop's agent may draw; the explore stage's only reads.
  await app.press("Ctrl+3");
  await app.waitFor(text("默认研究项目 · 论文工坊"), SLOW);
  const calls = [
    callOurs("render_diagram", { project_id, engine: "mermaid", code: FLOW, output_name: "flow" }),
    callOurs("render_diagram", {
      project_id,
      engine: "mermaid",
      code: SEQUENCE,
      output_name: "sequence",
      layout: "elk",
    }),
    callOurs("render_diagram", { project_id, engine: "echarts", option: CHART, output_name: "chart", width: 100 }),
  ];
  await gateway.script({ toolCalls: calls.flatMap(({ toolCalls }) => toolCalls) }, { text: "三张图已画好。" });
  await say(app, "画流程图、时序图和柱状图");
  await turnEndsWith(app, "三张图已画好");

  const results = await lastPrompt(gateway);
  for (const name of ["flow", "sequence", "chart"]) {
    assert.ok(results.includes(`figures/${name}.pdf`), name);
    const svg = readFileSync(path(`figures/${name}.svg`), "utf8");
    assert.match(svg, /^<svg[^>]*xmlns="http:\/\/www.w3.org\/2000\/svg"/, name);
    const info = execFileSync("pdfinfo", [path(`figures/${name}.pdf`)], { encoding: "utf8" });
    assert.match(info, /Pages:\s+1/, name);
  }
  assert.match(readFileSync(path("figures/chart.svg"), "utf8"), /width="320"/);
  assert.equal(readFileSync(path("scripts/flow.mmd"), "utf8"), FLOW);
  assert.equal(JSON.parse(readFileSync(path("scripts/chart.echarts.json"), "utf8")).series[0].type, "bar");
  const words = execFileSync("pdftotext", [path("figures/flow.pdf"), "-"], { encoding: "utf8" });
  for (const word of ["数据", "模型", "论文"]) assert.ok(words.includes(word), `${word} in ${words}`);
});

test("the workshop's figure theme chooses a venue preset and saves it for every later figure", async (t) => {
  const { app } = await launchResearch(t);
  const path = await workspacePaths(app);
  await app.press("Ctrl+3");
  await app.waitFor(text("默认研究项目 · 论文工坊"), SLOW);
  await openPanel(app, "图表");
  const panel = `${WORK} [aria-label=图表视觉主题]`;
  await app.waitFor(text("未设置", panel));
  await app.click(`${panel} [aria-label=期刊预设]`);
  await app.click(text("ieee", "[role=option]"));
  await app.fill(text("分辨率 (dpi)", panel), "300");
  await app.click(text("保存主题", `${panel} button`));
  await app.waitFor(text("已保存全局图表视觉主题 (.nerith/figure_theme.json)"));
  await app.waitForGone(text("未设置", panel));
  const saved = JSON.parse(readFileSync(path(".nerith/figure_theme.json"), "utf8"));
  assert.deepEqual([saved.venue_preset, saved.palette, saved.column_width_mm, saved.dpi], ["ieee", "ieee", 88.9, 300]);
});
