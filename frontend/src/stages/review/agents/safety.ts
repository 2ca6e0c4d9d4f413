// What a drafted response must not carry into a submission: placeholders, a broken double blind, a hostile tone,
// numbers that appear nowhere in the authors' material, and DOIs that nobody verified.

const PLACEHOLDER = /\[INSERT[^\]]*\]|\[待补[^\]]*\]|\[待填\]|\bTBD\b|\bTODO\b/i;
const EMAIL = /[\w.+-]+@[\w-]+(?:\.[\w-]+)+/;
const GITHUB_REPOSITORY = /github\.com\/(?!anonymous)[\w.-]+\/[\w.-]+/i;
const CONFRONTATIONAL =
  /\bobviously\b|clearly wrong|completely misunderstood|failed to read|\bnonsense\b|\babsurd\b|\bridiculous\b|显然错误|完全误解|没仔细看|荒谬|无稽之谈/i;
const EXACT_NUMBER = /\d+\.\d+\s*%|\bp\s*[<>=≤≥]\s*0?\.\d+/gi;
const DOI =
  /\b(?:https?:\/\/(?:dx\.)?doi\.org\/|doi:\s*)?(10\.\d{4,9}\/[^\s"'<>,;，；。）)\]]*[^\s"'<>,;，；。）)\].:!?])/gi;

/** A DOI as compared: without its resolver prefix and trailing punctuation, in lower case. */
export function normaliseDoi(doi: string): string {
  return doi
    .trim()
    .replace(/^https?:\/\/(?:dx\.)?doi\.org\//i, "")
    .replace(/^doi:\s*/i, "")
    .replace(/[.,;:!?。，；：]+$/, "")
    .toLowerCase();
}

export function doisIn(text: string): string[] {
  return [...text.matchAll(DOI)].map((match) => normaliseDoi(match[1]!));
}

/** The text with every DOI outside `verified` replaced, and how many were. */
export function stripUnverifiedDois(text: string, verified: Set<string>): { text: string; removed: number } {
  let removed = 0;
  const out = text.replace(DOI, (whole, doi: string) => {
    if (verified.has(normaliseDoi(doi))) return whole;
    removed++;
    return "[未验证 DOI 已移除]";
  });
  return { text: out, removed };
}

export function scanRebuttalSafetyGates(response: string, reference: string): string[] {
  const flags: string[] = [];
  if (PLACEHOLDER.test(response) || /\[待补|\[待填/.test(response)) flags.push("含待补充占位符，提交前需填入真实数据");
  if (EMAIL.test(response) || GITHUB_REPOSITORY.test(response))
    flags.push("疑似双盲匿名泄露（含邮箱或非匿名 GitHub 链接）");
  if (CONFRONTATIONAL.test(response)) flags.push("语气偏对抗/生硬，建议改为建设性学术措辞");
  const known = reference.replace(/\s/g, "");
  const unknown = [...new Set(response.match(EXACT_NUMBER) ?? [])].filter(
    (number) => !known.includes(number.replace(/\s/g, "")),
  );
  if (unknown.length)
    flags.push(`出现原稿/补充数据中未检索到的精确数值（请核实防幻觉）：${unknown.slice(0, 3).join("、")}`);
  return flags;
}
