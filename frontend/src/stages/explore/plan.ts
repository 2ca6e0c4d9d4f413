// The research plan that the agent proposes before a large search. It arrives as a fenced block in its answer, so it
// is stored with the session and is still there after a restart.

import { parseJson } from "@/lib/values";
import { fields, listOf, text } from "@/storage/stored";

export const PLAN_FENCE = "research-plan";

const lines = listOf((item) => typeof item === "string");
const readPlan = fields({ scope: text, queries: lines, include: lines, exclude: lines, questions: lines });

export type ResearchPlan = ReturnType<typeof readPlan>;

const PLAN_BLOCK = new RegExp(`\`\`\`${PLAN_FENCE}[^\\n]*\\n([^]*?)(\`\`\`|$)`);

/** Splits an answer at its plan, which is "unfinished" while it streams. A block that is no plan stays in the text. */
export function splitPlan(answer: string): { before: string; plan?: ResearchPlan | "unfinished"; after: string } {
  const match = PLAN_BLOCK.exec(answer);
  const plan = match?.[2] ? readPlan(parseJson(match[1]!)) : "unfinished";
  if (!match || (plan !== "unfinished" && plan.queries.length === 0)) return { before: answer, after: "" };
  return { before: answer.slice(0, match.index), plan, after: answer.slice(match.index + match[0].length) };
}
