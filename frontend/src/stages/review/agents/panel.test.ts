import { expect, test } from "vitest";
import { STOPPED } from "@/lib/modelCalls";
import {
  buildReviewReportMarkdown,
  panelToRebuttalText,
  runPeerReviewPanelAgentStreaming,
  type Assessment,
} from "./panel";
import { RUBRICS } from "./rubrics";
import { scriptedRun } from "./testing";

const assessment = (score: string) =>
  JSON.stringify({
    score,
    confidence: "4",
    summary: "方法清楚，但缺少消融。",
    majorWeaknesses: ["缺少消融实验"],
    questions: ["基线为何不同？"],
    anchoredFindings: [
      {
        severity: "致命",
        category: "实验设计",
        quote: "reaches 95.3% accuracy",
        issue: "未报告方差",
        fix: "补充多次运行",
      },
      { severity: "minor", quote: "no issue here" },
    ],
  });

const MANUSCRIPT = "We propose a sparse method that reaches 95.3% accuracy.";

test.each(RUBRICS.map((rubric) => [rubric.id, rubric] as const))(
  "three reviewers and the chair of %s give scores and one of its decisions",
  async (_, rubric) => {
    const decision = rubric.decisions[1]!;
    const { run, streamChat } = scriptedRun((_, system) =>
      system.includes("Meta-Reviewer")
        ? `{"overallDecision":"${decision}","overallScore":"7.2","metaSummary":"综合意见","priorityChecklist":["P0: 补消融"]}`
        : assessment(system.includes(rubric.reviewers[0].name) ? "8/10" : "6"),
    );
    const phases: string[] = [];
    const panel = await runPeerReviewPanelAgentStreaming(run, {
      manuscript: MANUSCRIPT,
      rubric: rubric.id,
      onPhase: (phase) => phases.push(phase),
    });
    expect(streamChat).toHaveBeenCalledTimes(4);
    expect(streamChat.mock.calls[0]![0][0]!.content).toContain(`under rubric "${rubric.label}" for ${rubric.venue}.`);
    expect(panel).toMatchObject({ overallDecision: decision, overallScore: "7.2 / 10", truncatedWarning: "" });
    expect(rubric.decisions).toContain(panel.overallDecision);
    expect(
      panel.reviewers.map((reviewer) => `${reviewer.reviewerName} ${reviewer.score} ${reviewer.confidence}`),
    ).toEqual(rubric.reviewers.map((persona, index) => `${persona.name} ${index === 0 ? "8/10" : "6/10"} 4/5`));
    expect(panel.reviewers[0]!.anchoredFindings).toEqual([
      {
        severity: "fatal",
        category: "experiment",
        quote: "reaches 95.3% accuracy",
        issue: "未报告方差",
        fix: "补充多次运行",
        section: "",
      },
    ]);
    expect(phases).toEqual([
      `正在按「${rubric.label}」量表并发调度 3 位独立专家...`,
      `已完成 3/3 位专家独立评审，${rubric.chair} 正在综合裁决...`,
    ]);
  },
);

test("with two reviewers failing the one left gives the score, and a garbled chair falls back to the rubric", async () => {
  let call = 0;
  const { run } = scriptedRun((_, system) => {
    if (system.includes("Meta-Reviewer")) return "不好意思";
    call++;
    if (call === 1) throw new Error("网关超时");
    return call === 2 ? "I think the paper is fine." : assessment("7/10");
  });
  const panel = await runPeerReviewPanelAgentStreaming(run, { manuscript: MANUSCRIPT, rubric: "nsfc_grant" });
  expect(panel.reviewers.map((reviewer) => [reviewer.failed, reviewer.error])).toEqual([
    [true, "网关超时"],
    [true, "评审结果 JSON 解析失败"],
    [false, null],
  ]);
  expect(panel.reviewers[0]!.summary).toBe("该审稿人请求失败（网关超时），可点击卡片右上角单独重试。");
  expect(panel.reviewers[1]!.summary).toBe("模型未按约定 JSON 返回，原始内容摘要：I think the paper is fine.");
  expect(panel).toMatchObject({
    overallDecision: "修改完善后再报 (C)",
    overallScore: "7.0 / 10",
    metaSummary: "不好意思",
  });
  expect(panel.truncatedWarning).toBe(
    "部分审稿人失败（成功 1/3），已保留已完成意见并支持单卡重试。 会评主审专家 综合裁决阶段异常，已自动按专家均分兜底汇总。",
  );
});

test("a stop mid-run keeps the reviews already finished and raises the stop", async () => {
  const abort = new AbortController();
  const finished: Assessment[] = [];
  let calls = 0;
  const { run } = scriptedRun(
    async () => {
      if (++calls === 3) {
        await new Promise((resolve) => setTimeout(resolve, 5));
        abort.abort();
        return "";
      }
      return assessment("8/10");
    },
    {},
    abort,
  );
  await expect(
    runPeerReviewPanelAgentStreaming(run, {
      manuscript: MANUSCRIPT,
      onReviewer: (_, reviewer) => finished.push(reviewer),
    }),
  ).rejects.toThrow(STOPPED);
  expect(finished.map((reviewer) => reviewer.failed)).toEqual([false, false]);
});

test("the report and the hand-off to the rebuttal tab list what each reviewer said", async () => {
  const { run } = scriptedRun((_, system) =>
    system.includes("Meta-Reviewer")
      ? '{"overallDecision":"Accept","overallScore":"8 / 10","metaSummary":"好"}'
      : assessment("8/10"),
  );
  const panel = await runPeerReviewPanelAgentStreaming(run, { manuscript: MANUSCRIPT });
  const report = buildReviewReportMarkdown(panel, "稀疏方法");
  expect(report).toContain(
    "# 多角色模拟审稿报告（稀疏方法）\n\n- **Area Chair 综合裁决**：Accept\n- **综合评分**：8 / 10",
  );
  expect(report).toContain("## Reviewer #2（创新性与文献覆盖审查员）\n\n- **Score**: 8/10 | **Confidence**: 4/5");
  expect(report).not.toContain("### Minor Weaknesses");
  expect(panelToRebuttalText(panel).split("\n\n")[0]).toBe(
    "=== Reviewer #1 (方法论与实验统计审稿人) ===\nMajor Weaknesses:\n1. 缺少消融实验\nQuestions:\n1. 基线为何不同？",
  );
});
