// Everything that the explore stage says to the agent.

import type { NerithPaper } from "@/native/literature";
import type { ResearchProject } from "@/native/projects";
import { DISCIPLINES, yearOf, type SearchOptions } from "./options";
import { PLAN_FENCE, type ResearchPlan } from "./plan";

export const PLAN_RULE = `开始一个新主题的大规模在线检索之前，先给出调研计划并结束本轮回复，等研究者确认。计划之前只写一两句话；计划本身用下面的代码块，内容是合法的 JSON：

\`\`\`${PLAN_FENCE}
{"scope": "一句话说明调研范围", "queries": ["3–5 条彼此正交的检索式"], "include": ["纳入标准"], "exclude": ["排除标准"], "questions": ["至多 3 个会改变检索方向的澄清问题，没有就留空"]}
\`\`\`

研究者确认、修改或跳过计划之后直接检索，不再出计划。追问、追踪引文、查某一篇文献和只查本地文献库都不需要计划。`;

const PREPRINT_RULES = {
  any: "",
  exclude: "排除预印本，只采用正式发表的文献。",
  prefer: "优先最新的预印本，来源中包含 arxiv，并注明它们未经同行评审。",
};

function optionRules(options: SearchOptions): string[] {
  const { label, sources } = DISCIPLINES[options.discipline];
  const [from, to] = [yearOf(options.yearFrom), yearOf(options.yearTo)];
  return [
    sources.length > 0 && `学科偏向${label}：discipline 用 "${options.discipline}"，优先来源 ${sources.join("、")}。`,
    from && `只要 ${from} 年及以后的文献。`,
    to && `只要 ${to} 年及以前的文献。`,
    PREPRINT_RULES[options.preprints],
    options.preferReviews && "优先综述、系统综述与元分析，至少有一条检索式带 review 或 survey。",
    options.onlyOpenAccess && "只要有开放获取 PDF 的文献（only_oa_pdf 为 true）。",
    options.bilingual && "中英双语检索：每个子问题各用一条中文和一条英文检索式。",
  ].filter((rule) => typeof rule === "string" && rule !== "") as string[];
}

export function turnContext({ name, projectId }: ResearchProject, options: SearchOptions): string {
  return [
    `当前研究课题是「${name}」。调用任何文献工具时都传入 project_id: ${JSON.stringify(projectId)}，包括在线检索和引文追踪。`,
    "消息中“附件：”之后是工作区里的文件或文件夹，需要时用 read 读取。",
    ...optionRules(options),
  ].join("\n");
}

const section = (heading: string, items: string[]) =>
  items.length > 0 ? [`${heading}：`, ...items.map((item) => `- ${item}`)] : [];

export const SKIP_PLAN = "跳过计划确认，请按你的判断直接检索。";

/** An unchanged plan is already in the conversation, so only a changed one is spelled out. */
export function confirmPlan(changed: ResearchPlan | null, answers: [question: string, answer: string][]): string {
  const plan = changed && [
    `范围：${changed.scope}`,
    ...section("检索式", changed.queries),
    ...section("纳入标准", changed.include),
    ...section("排除标准", changed.exclude),
  ];
  const answered = answers.flatMap(([question, answer]) => (answer.trim() ? `${question} ${answer.trim()}` : []));
  const opening = changed ? "请按修改后的计划开始检索。" : "计划已确认，请开始检索。";
  return [opening, ...(plan ?? []), ...section("补充说明", answered)].join("\n");
}

function seed({ title, doi, arxiv_id }: NerithPaper): string {
  return [title, doi && `DOI ${doi}`, arxiv_id && `arXiv ${arxiv_id}`].filter(Boolean).join("，");
}

export function snowballRequest(positive: NerithPaper[], negative: NerithPaper[]): string {
  return [
    "请从这些种子文献出发追踪引文，找出奠基工作和后续进展，并说明新发现了什么。",
    ...section("正种子（positive_seeds）", positive.map(seed)),
    ...section("负种子（negative_seeds，与主题无关）", negative.map(seed)),
  ].join("\n");
}
