import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync, existsSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { expect, test } from "vitest";
import type { LibraryPaper } from "@/native/library";
import { buildResponseLetterLatex, buildResponseLetterMarkdown } from "./letters";
import {
  draftRebuttalResponsesFromPlan,
  regenerateSingleRebuttalIssue,
  runRebuttalAgentStreaming,
  type RebuttalIssue,
} from "./rebuttal";
import { scanRebuttalSafetyGates } from "./safety";
import { said, scriptedRun } from "./testing";

const COMMENTS = `Reviewer #1
1. The ablation of the sparsity ratio is missing (see doi:10.1000/known.1).
2. Why is the baseline in Table 2 different?

Reviewer #2
1. 请补充在大规模图上的运行时间对比。`;

const REPLY = JSON.stringify({
  openingStatement: "We thank the reviewers for their careful reading.",
  issues: [
    {
      id: "R1-Q1",
      reviewer: "Reviewer #1",
      severity: "major",
      stance: "skeptical",
      experimentTier: "must-do",
      summary: "Sparsity ablation",
      originalQuote: "The ablation of the sparsity ratio is missing",
      draftedResponse:
        "We added the ablation, following 10.1000/known.1 and https://doi.org/10.9999/invented.7.\n[INSERT EXPERIMENTAL RESULT: accuracy per ratio]",
      supportingCitations: ["Known et al. 10.1000/known.1", "Made up 10.9999/invented.7"],
      manuscriptAction: "Section 4.3 gains Table 5 & a 50% ratio sweep.",
    },
    {
      id: "R1-Q1",
      reviewer: "Reviewer #1",
      severity: "question",
      experimentTier: "仅解释澄清",
      draftedResponse: "The baseline differs because ...",
    },
    {
      reviewer: "Reviewer #2",
      severity: "odd",
      experimentTier: "可选实验",
      summary: "运行时间",
      draftedResponse: "我们补充了运行时间对比，提升 12.5%。",
    },
  ],
});

const papers = [
  { id: "p1", title: "Sparse", authors: ["A"], year: 2020, venue: "V", doi: "10.1000/lib.2" },
] as LibraryPaper[];

test("comments become issues with triage, unique ids, stripped DOIs and safety flags", async () => {
  const { run, streamChat } = scriptedRun(() => REPLY, {
    searchChunks: async () => [{ page_num: 3, paper_title: "Sparse", snippet: "ratio matters" } as never],
  });
  const result = await runRebuttalAgentStreaming(run, {
    comments: COMMENTS,
    manuscript: "Accuracy 91.0%.",
    libraryPapers: papers,
  });
  const sent = streamChat.mock.calls[0]![0][1]!.content;
  expect(sent).toContain(
    "Verified Supporting Literature Pool:\n[L1] Sparse (A, 2020) | V DOI:10.1000/lib.2\nPage-Level Library Evidence Chunks:\n[p.3] (Sparse): ratio matters",
  );
  expect(result.issues.map((issue) => `${issue.id} ${issue.severity} ${issue.stance} ${issue.experimentTier}`)).toEqual(
    ["R1-Q1 major skeptical must_do", "R1-Q1-2 question constructive explain_only", "Q3 major constructive optional"],
  );
  const first = result.issues[0]!;
  expect(first.draftedResponse).toContain("following 10.1000/known.1 and [未验证 DOI 已移除].");
  expect(first.supportingCitations).toEqual([
    "Known et al. 10.1000/known.1",
    "Made up [未验证 DOI 已移除] (unverified: 未在支撑文献池中核验)",
  ]);
  expect(first.safetyFlags).toEqual(["含待补充占位符，提交前需填入真实数据", "已自动剥离 1 个未核验 DOI"]);
  expect(result.issues[2]!.safetyFlags).toEqual(["出现原稿/补充数据中未检索到的精确数值（请核实防幻觉）：12.5%"]);
  expect(result.safetyWarnings).toContain("[R1-Q1] 已自动剥离 1 个未核验 DOI");
  expect(result.fullResponseLetter).toContain("---\n\n## Reviewer #2\n\n### Q3: 运行时间");
});

test("a plan first, then responses from the approved strategies", async () => {
  const plan = JSON.stringify({
    openingStatement: "",
    issues: [{ id: "R1-Q1", summary: "Ablation", strategy: "Run it" }],
  });
  const { run, streamChat } = scriptedRun((_, system) =>
    system.includes("Do not draft")
      ? plan
      : '{"openingStatement":"Thanks.","items":[{"id":"r1-q1","draftedResponse":"Done, see Table 5.","manuscriptAction":"Added Table 5"}]}',
  );
  const phases: string[] = [];
  const planned = await runRebuttalAgentStreaming(run, {
    comments: COMMENTS,
    planOnly: true,
    onPhase: (phase) => phases.push(phase),
  });
  expect(planned).toMatchObject({ stage: "planned", fullResponseLetter: "" });
  planned.issues[0]!.userNotes = "new run: 93.1%";
  const drafted = await draftRebuttalResponsesFromPlan(run, {
    plan: planned,
    comments: COMMENTS,
    onPhase: (phase) => phases.push(phase),
  });
  expect(streamChat.mock.calls[1]![0][1]!.content).toContain(
    "[R1-Q1] (Reviewer #1 | major | tier=explain_only)\nSummary: Ablation",
  );
  expect(drafted.issues[0]).toMatchObject({ draftedResponse: "Done, see Table 5.", manuscriptAction: "Added Table 5" });
  expect(drafted).toMatchObject({ stage: "drafted", openingStatement: "Thanks." });
  expect(phases).toEqual([
    "阶段 1/2：正在拆解原子审稿问题、核心关切与实验分诊（必补 / 可选 / 仅解释）...",
    "阶段 2/2：正在基于您确认的 1 条策略与实验数据起草正式回复信...",
  ]);
});

test("a reply cut off inside the issues is repaired and says so", async () => {
  const cut = REPLY.slice(0, REPLY.indexOf('{"reviewer":"Reviewer #2"') + 30);
  const { run } = scriptedRun(() => said(`\`\`\`json\n${cut}`, true));
  const result = await runRebuttalAgentStreaming(run, { comments: COMMENTS });
  expect(result.issues.map((issue) => `${issue.id} ${issue.reviewer}`)).toEqual([
    "R1-Q1 Reviewer #1",
    "R1-Q1-2 Reviewer #1",
    "Q3 Reviewer #2",
  ]);
  expect(result.openingStatement).toBe("We thank the reviewers for their careful reading.");
  expect(result.truncatedWarning).toContain("模型输出达到长度上限");
});

test("empty comments are refused before any call", async () => {
  const { run, streamChat } = scriptedRun(() => "");
  await expect(runRebuttalAgentStreaming(run, { comments: "  " })).rejects.toThrow(
    "审稿人意见不能为空，请先粘贴或导入审稿意见。",
  );
  expect(streamChat).not.toHaveBeenCalled();
});

test("supporting papers are searched with the model's queries and merged without repeats", async () => {
  const found = (doi: string, title: string) => ({
    id: doi,
    title,
    authors: [],
    year: null,
    venue: "",
    doi,
    abstract_text: "",
  });
  const queries: string[] = [];
  const { run } = scriptedRun(() => REPLY, {
    completeChat: async () => said('["sparsity ratio ablation study", "x", "graph runtime comparison"]'),
    searchPapers: async (query) => {
      queries.push(query);
      return {
        papers: [found("10.5/a", "Same Title"), found(`10.5/${query.length}`, "Same title!")] as never,
        source_stats: [],
      };
    },
  });
  const result = await runRebuttalAgentStreaming(run, { comments: COMMENTS, fetchSupportingRefs: true });
  expect(queries).toEqual(["sparsity ratio ablation study", "graph runtime comparison"]);
  expect(result.supportingPapers.map((paper) => paper.doi)).toEqual(["10.5/a"]);
});

test.each([
  ['{"draftedResponse":"We fully agree and revised Section 3."}', null, "We fully agree and revised Section 3."],
  ["Plain words of thanks.", null, "Plain words of thanks."],
  ['{"strategy":"x"}', "模型返回格式异常，已保留原回复内容，请重试", null],
])("a tone rewrite of %s", async (reply, error, response) => {
  const issue = {
    id: "Q1",
    reviewer: "R",
    severity: "major",
    originalQuote: "q",
    supportingCitations: [],
    draftedResponse: "old",
    userNotes: "",
  } as unknown as RebuttalIssue;
  const { run } = scriptedRun(() => reply);
  const rewriting = regenerateSingleRebuttalIssue(run, { issue, tone: "agree_revise" });
  if (error) await expect(rewriting).rejects.toThrow(error);
  else expect((await rewriting).draftedResponse).toBe(response);
});

test.each([
  ["Please see [待补: table].", "含待补充占位符，提交前需填入真实数据"],
  ["Contact me at a@b.edu.", "疑似双盲匿名泄露（含邮箱或非匿名 GitHub 链接）"],
  ["Code: https://github.com/alice/sparse", "疑似双盲匿名泄露（含邮箱或非匿名 GitHub 链接）"],
  ["The reviewer completely misunderstood.", "语气偏对抗/生硬，建议改为建设性学术措辞"],
  ["Gain is significant (p < 0.01).", "出现原稿/补充数据中未检索到的精确数值（请核实防幻觉）：p < 0.01"],
])("safety gate for %s", (response, flag) => {
  expect(scanRebuttalSafetyGates(response, "Accuracy 91.0%")).toEqual([flag]);
});

test("the LaTeX letter compiles with xelatex, Chinese and placeholders included", () => {
  const issues = JSON.parse(REPLY).issues.map((item: Partial<RebuttalIssue>, index: number) => ({
    id: `Q${index + 1}`,
    severity: "major",
    summary: "s_1 & 50% {x} ~ ^ # $",
    supportingCitations: [],
    beforeExcerpt: "old \\alpha",
    afterExcerpt: "new",
    manuscriptAction: "",
    originalQuote: "",
    ...item,
    reviewer: item.reviewer ?? "Reviewer #1",
  }));
  issues[0].draftedResponse = "First line.\n[INSERT EXPERIMENTAL RESULT: accuracy]\n\nNext paragraph.";
  const latex = buildResponseLetterLatex("Thanks.", issues);
  expect(latex.split("\n")[0]).toBe("% Compile with XeLaTeX or LuaLaTeX for Chinese support");
  expect(buildResponseLetterLatex("Thanks.", [{ ...issues[0], reviewer: "R" }]).split("\n")[0]).toBe(
    "% Compile with pdfLaTeX / XeLaTeX",
  );
  const folder = mkdtempSync(join(tmpdir(), "letter-"));
  try {
    writeFileSync(join(folder, "letter.tex"), latex);
    execFileSync("xelatex", ["-interaction=nonstopmode", "-halt-on-error", "letter.tex"], {
      cwd: folder,
      stdio: "pipe",
      timeout: 120_000,
    });
    expect(existsSync(join(folder, "letter.pdf"))).toBe(true);
    expect(readFileSync(join(folder, "letter.log"), "utf8")).not.toContain("! ");
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}, 150_000);

test("the Markdown letter groups issues by reviewer in order of first appearance", () => {
  const issue = (id: string, reviewer: string) =>
    ({
      id,
      reviewer,
      summary: id,
      originalQuote: "a\nb",
      draftedResponse: "ok",
      manuscriptAction: "",
      beforeExcerpt: "x",
      afterExcerpt: "",
      supportingCitations: [],
    }) as unknown as RebuttalIssue;
  expect(buildResponseLetterMarkdown("Hi.", [issue("A", "R2"), issue("B", "R1"), issue("C", "R2")])).toBe(
    "# Point-by-Point Response to Reviewers\n\nHi.\n\n---\n\n## R2\n\n### A: A\n\n> a\n> b\n\n**Response:** ok\n\n**Manuscript Excerpt:**\n- *Before:* x\n\n### C: C\n\n> a\n> b\n\n**Response:** ok\n\n**Manuscript Excerpt:**\n- *Before:* x\n\n---\n\n## R1\n\n### B: B\n\n> a\n> b\n\n**Response:** ok\n\n**Manuscript Excerpt:**\n- *Before:* x\n",
  );
});
