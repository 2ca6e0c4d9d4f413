// The manuscript that the three tabs share: its paragraphs and sections, from a Word file or from pasted text, and
// which language it is written in.

import type { DocxParagraph, DocxSection } from "@/native/docx";

export type Paragraph = Omit<DocxParagraph, "hasNonText"> & { hasNonText?: boolean };
export type Section = DocxSection;

const CJK = /[\u4e00-\u9fff]/g;
const LATIN = /[A-Za-z]/g;

export function countScripts(text: string) {
  return { cjk: text.match(CJK)?.length ?? 0, latin: text.match(LATIN)?.length ?? 0 };
}

/** The share of CJK ideographs among the letters, white space not counted; 0 without letters. */
export function cjkShare(text: string): number {
  const { cjk, latin } = countScripts(text);
  return cjk + latin === 0 ? 0 : cjk / (cjk + latin);
}

const GRANT_WORDS = [
  "揭榜挂帅",
  "项目规划书",
  "立项依据",
  "研究内容",
  "拟解决的关键科学问题",
  "国家自然科学基金",
  "预算表",
  "考核指标",
];

export function detectManuscriptLanguage(text: string) {
  const head = text.slice(0, 12_000);
  const { cjk, latin } = countScripts(head);
  if (cjk + latin === 0) return { primary: "zh" as const, recommendedMode: "zh_zelmar" as const, cjk, latin };
  const share = cjk / (cjk + latin);
  if (share < 0.35) return { primary: "en" as const, recommendedMode: "sci_native" as const, cjk, latin };
  const grant = GRANT_WORDS.some((word) => head.includes(word));
  return {
    primary: share >= 0.7 ? ("zh" as const) : ("mixed" as const),
    recommendedMode: grant ? ("grant_proposal" as const) : ("zh_zelmar" as const),
    cjk,
    latin,
  };
}

/** Advice when the chosen polish mode does not suit the manuscript's language, or null. */
export function isPolishModeMismatchedWithLanguage(text: string, mode: string): string | null {
  const language = detectManuscriptLanguage(text);
  if (language.cjk + language.latin < 40) return null;
  if (mode === "sci_native" && language.primary === "zh")
    return "检测到当前文稿以中文为主，「SCI 母语润色」会把中文改写成英文；如需中文润色请切到「中文严谨化」或「基金本子」，如需翻译请选「中译英」。";
  if ((mode === "zh_zelmar" || mode === "grant_proposal") && language.primary === "en")
    return "检测到当前文稿以英文为主，建议使用「SCI 母语润色」或「精简压缩」。";
  if (mode === "zh_to_en" && language.primary === "en") return "当前文稿已是英文，无需使用「中译英学术重构」。";
  return null;
}

const CAPTION_START = /^(?:附图|附表|图|表|Fig\.?|Figure|Table)\s*(?:\d|[一二三四五六七八九十])/i;
const SECTION_NAMES =
  /^(?:摘要|Abstract|引言|绪论|结论|总结|参考文献|References|Bibliography|致谢|Acknowledgments?|附录|Appendix)[:：]?$/i;
const BIBLIOGRAPHY = /^(?:\d+[.、\s]*)?(?:参考文献|主要参考文献|References?|Bibliography|Works Cited)[:：]?$/i;
const DESCRIBING =
  /展示了|表明|所示|显示了|说明了|\b(?:shows?|presents?|compares?|illustrates?|depicts?|demonstrates?)\b/i;

export function headingLevelOf(text: string): number | null {
  if (text.length > 72 || text.includes("\n") || /[。！？.!?;；，]$/.test(text) || CAPTION_START.test(text))
    return null;
  const marks = /^(#{1,3}) /.exec(text);
  if (marks) return marks[1]!.length;
  if (
    /^[一二三四五六七八九十]+[、.．]/.test(text) ||
    /^第\s*[\d一二三四五六七八九十百]+\s*(?:章|节|部分|篇)/.test(text)
  )
    return 1;
  if (SECTION_NAMES.test(text)) return 1;
  if (/^\d+\.\d+\.\d+\s+\S/.test(text)) return 3;
  if (/^\d+\.\d+\s+\S/.test(text)) return 2;
  if (/^\d+[.、]\s+\S/.test(text) && text.length <= 32 && !/[:：]/.test(text)) return 2;
  return null;
}

const CODE_LIKE = [
  /^(?:```|\$ |> )/,
  /^https?:\/\//i,
  /^(?:SELECT|import|from \S+ import|def|class)\b/,
  /^[{}[\]]|[{}]$/,
];
const FILE_NAME = /^[\w./\\-]+\.(?:py|js|ts|json|ya?ml|csv|txt|md|tex|bib|sh|cpp|h|c|java|ipynb|docx|pdf|png|jpg)$/i;

function isCodeLike(text: string) {
  if (CODE_LIKE.some((pattern) => pattern.test(text))) return true;
  if (text.length <= 120 && !/[。！？.!?]$/.test(text) && /:\/\/|\\|==|=>|->|\(\)/.test(text)) return true;
  return text.length <= 120 && FILE_NAME.test(text);
}

interface Classified {
  role: Paragraph["role"];
  headingLevel: number | null;
  lockReason: string | null;
}

function classify(text: string, inReferences: boolean): Classified {
  const headingLevel = headingLevelOf(text);
  if (headingLevel !== null) return { role: "heading", headingLevel, lockReason: null };
  if (inReferences && (/^\[\d+\]/.test(text) || /^\d+[.、]/.test(text) || text.length > 20))
    return { role: "reference", headingLevel, lockReason: "参考文献" };
  if (text.length <= 140 && CAPTION_START.test(text) && !DESCRIBING.test(text))
    return { role: "caption", headingLevel, lockReason: "图/表题注" };
  if (isCodeLike(text)) return { role: "code", headingLevel, lockReason: "代码/路径条目" };
  return { role: "body", headingLevel, lockReason: null };
}

/** Paragraphs of pasted text: one per block between blank lines, with roles, locks and sections. */
export function extractStructuredParagraphsFromText(text: string): { paragraphs: Paragraph[]; sections: Section[] } {
  const blocks = text
    .replace(/\r\n?/g, "\n")
    .trim()
    .split(/\n\s*\n/)
    .map((block) => block.trim())
    .filter(Boolean);
  let inReferences = false;
  const paragraphs = blocks.map((block, index): Paragraph => {
    const classified = classify(block, inReferences);
    if (BIBLIOGRAPHY.test(block.replace(/^#+\s*/, ""))) inReferences = true;
    else if (classified.headingLevel === 1) inReferences = false;
    return {
      id: `txt_${index}`,
      pIndex: -1,
      text: block,
      ...classified,
      inTable: false,
      lockedByDefault: classified.lockReason !== null,
      sectionId: "",
      sectionTitle: "",
    };
  });
  return { paragraphs, sections: assignSections(paragraphs) };
}

function assignSections(paragraphs: Paragraph[]): Section[] {
  const hasTopLevel = paragraphs.some((paragraph) => paragraph.headingLevel === 1);
  const opensSection = (paragraph: Paragraph) =>
    paragraph.headingLevel !== null && paragraph.headingLevel <= (hasTopLevel ? 1 : 2);
  const sections: Section[] = [];
  let current: Section = {
    id: "sec_0",
    title: "文档开头",
    level: 0,
    paragraphCount: 0,
    editableCount: 0,
    charCount: 0,
  };
  let opened = 0;
  for (const paragraph of paragraphs) {
    if (opensSection(paragraph)) {
      if (current.paragraphCount > 0) sections.push(current);
      const title = paragraph.text.replace(/^#+\s*/, "").slice(0, 48);
      current = {
        id: `sec_${++opened}`,
        title,
        level: paragraph.headingLevel!,
        paragraphCount: 0,
        editableCount: 0,
        charCount: 0,
      };
    }
    paragraph.sectionId = current.id;
    paragraph.sectionTitle = current.title;
    current.paragraphCount++;
    current.charCount += paragraph.text.length;
    if (!paragraph.lockedByDefault) current.editableCount++;
  }
  if (current.paragraphCount > 0) sections.push(current);
  return sections;
}
