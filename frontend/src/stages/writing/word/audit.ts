// The page's own formatting audit, for when the core's audit gives no report. It runs the same checks over the same
// tree that the core is sent: placeholders, empty paragraphs, typed leading spaces, heading jumps, the title, captions
// left in body text, grid tables, indent and line-spacing drift against the profile, figure and table numbering, the
// citations against the reference list, and what the import found the editor loses. Its findings carry the core's
// ids, texts and score, so that the two reports read alike.

import { isRecord } from "@/lib/values";
import type { EditorNode } from "@/native/docx";
import type { AuditInspection, AuditIssue, AuditReport, AuditStats, FormatProfile } from "@/native/docxAudit";

const PLACEHOLDER_MARKS = ["[待填]", "[TBD]", "[TODO]", "待补充实验数据", "[待补充", "[INSERT"];
const INDENT_TOLERANCE = 0.4;
const LINE_SPACING_TOLERANCE = 0.12;
/** What follows the caption word of a caption: a number in digits or in Chinese numerals. */
const CAPTION_NUMBER = /^[\d一二三四五六七八九十]/;
const HIGHEST_CITED = 300n;
const WIDEST_RANGE = 20n;
const INT64_MIN = -(2n ** 63n);
const INT64_MAX = 2n ** 63n - 1n;

// Text, measured in Unicode scalar values and trimmed of Unicode white space, as the core measures it.

const trim = (text: string) => text.replace(/^\p{White_Space}+|\p{White_Space}+$/gu, "");
const trimStart = (text: string) => text.replace(/^\p{White_Space}+/u, "");
const withoutWhiteSpace = (text: string) => text.replace(/\p{White_Space}/gu, "");
const charCount = (text: string) => Array.from(text).length;
const firstChars = (text: string, count: number) => Array.from(text).slice(0, count).join("");
const asciiLower = (text: string) => text.replace(/[A-Z]/g, (letter) => letter.toLowerCase());
/** Profile values as the shortest decimal that reads back the same: 2, 1.5, 10.5. */
const numberText = (value: number) => String(value);

/** The concatenated text of every text node below, tracked deletions included: the core reads the tree so. */
function textOf(node: EditorNode): string {
  if (node.type === "text") return typeof node.text === "string" ? node.text : "";
  return Array.isArray(node.content) ? node.content.map(textOf).join("") : "";
}

/** The whole text as a signed 64-bit integer; a leading sign is allowed, white space is not. */
function readInt64(text: string): bigint | null {
  if (!/^[+-]?\d+$/.test(text)) return null;
  const value = BigInt(text);
  return value >= INT64_MIN && value <= INT64_MAX ? value : null;
}

const ascending = (numbers: Iterable<bigint>) => [...numbers].sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));

/** A finding that points at the whole document, repairs nothing and explains nothing unless told otherwise. */
function finding(
  id: string,
  severity: AuditIssue["severity"],
  category: string,
  title: string,
  rest: Partial<Pick<AuditIssue, "detail" | "blockIndex" | "snippet" | "fixable">> = {},
): AuditIssue {
  return { id, severity, category, title, detail: "", blockIndex: 0, snippet: "", fixable: false, ...rest };
}

// The profile in force. A kept profile is merged over the built-in one by the core, so reading it with the built-in
// values as fall-backs gives what the core reads.

function profileValue(profile: FormatProfile | null, path: string[]): unknown {
  let value: unknown = profile;
  for (const key of path) value = isRecord(value) ? value[key] : undefined;
  return value;
}

function profileNumber(profile: FormatProfile | null, path: string[], fallback: number): number {
  const value = profileValue(profile, path);
  return typeof value === "number" ? value : fallback;
}

function profileText(profile: FormatProfile | null, path: string[], fallback: string): string {
  const value = profileValue(profile, path);
  return typeof value === "string" ? value : fallback;
}

// Captions and their numbering.

type CaptionKind = "figure" | "table";
/** Tried in order on the text with its ASCII letters lower-cased; the appendix words share the plain ones' series. */
const CAPTION_WORDS: Record<CaptionKind, { kindChar: string; words: string[] }> = {
  figure: { kindChar: "图", words: ["附图", "图", "figure", "fig.", "fig"] },
  table: { kindChar: "表", words: ["附表", "表", "table"] },
};

function afterCaptionWord(t: string, kind: CaptionKind): string | null {
  const lower = asciiLower(t);
  const found = CAPTION_WORDS[kind].words.find((word) => lower.startsWith(word));
  return found === undefined ? null : t.slice(found.length);
}

/** Body text that reads as a caption: a caption word followed by a number, in digits or Chinese numerals. */
function isCaptionText(text: string): boolean {
  const t = trim(text);
  return (["figure", "table"] as const).some((kind) => {
    const rest = afterCaptionWord(t, kind);
    return rest !== null && CAPTION_NUMBER.test(trimStart(rest));
  });
}

interface CaptionNumber {
  /** The series: the kind's character and any chapter prefix, as in 图, 图2- or 表1. */
  label: string;
  number: bigint;
}

interface CaptionEntry extends CaptionNumber {
  block: number;
}

export function parseCaptionNumber(text: string, kind: CaptionKind): CaptionNumber | null {
  const rest = afterCaptionWord(trim(text), kind);
  if (rest === null) return null;
  const token = /^[\d.-]*/.exec(trimStart(rest))![0];
  if (!/\d/.test(token)) return null;
  const core = token.replace(/[-.]+$/, "");
  const split = Math.max(core.lastIndexOf("-"), core.lastIndexOf("."));
  const number = readInt64(core.slice(split + 1));
  if (number === null) return null;
  return { label: CAPTION_WORDS[kind].kindChar + core.slice(0, split + 1), number };
}

/** The first four numbers missing between the smallest and the largest, found from the gaps between neighbours. */
function firstMissingNumbers(numbers: bigint[]): bigint[] {
  const missing: bigint[] = [];
  for (let at = 0; at + 1 < numbers.length && missing.length < 4; at++) {
    for (let n = numbers[at]! + 1n; n < numbers[at + 1]! && missing.length < 4; n++) missing.push(n);
  }
  return missing;
}

function seriesIssues(entries: CaptionEntry[], kindLabel: string): AuditIssue[] {
  const issues: AuditIssue[] = [];
  const seen = new Set<bigint>();
  for (const { label, number, block } of entries) {
    const shown = `${label}${number}`;
    if (!seen.has(number)) seen.add(number);
    else {
      issues.push(
        finding(`dup-${kindLabel}-${shown}-${block}`, "error", "图表编号", `${kindLabel}编号重复：${shown}`, {
          detail: `检测到重复的${kindLabel}编号「${shown}」，投稿前请核对顺延编号。`,
          blockIndex: block,
          snippet: shown,
        }),
      );
    }
  }
  const numbers = ascending(seen);
  const missing = numbers.length >= 2 ? firstMissingNumbers(numbers) : [];
  if (missing.length === 0) return issues;
  const { label, block } = entries[0]!;
  const list = missing.map((n) => `${label}${n}`).join(", ");
  const [lo, hi] = [numbers[0], numbers[numbers.length - 1]];
  issues.push(
    finding(`gap-${kindLabel}-${label}-${missing[0]}`, "warn", "图表编号", `${kindLabel}编号存在跳号：${list}`, {
      detail: `该组${kindLabel}从 ${label}${lo} 到 ${label}${hi} 中间缺少 ${list}。`,
      blockIndex: block,
      snippet: list,
    }),
  );
  return issues;
}

/** Duplicates and gaps of each series, the series in the order their labels first occur. */
export function checkCaptionNumbering(entries: CaptionEntry[], kindLabel: string): AuditIssue[] {
  const series = new Map<string, CaptionEntry[]>();
  for (const entry of entries) series.set(entry.label, [...(series.get(entry.label) ?? []), entry]);
  return [...series.values()].flatMap((group) => seriesIssues(group, kindLabel));
}

// Citations and the reference list.

/** The number of one reference entry: [12], 3. or 4、 or a 5 and a space at its start. */
export function parseReferenceNumber(text: string): bigint | null {
  const t = trim(text);
  if (t.startsWith("[")) {
    const close = t.indexOf("]");
    return close < 0 ? null : readInt64(trim(t.slice(1, close)));
  }
  const digits = /^\d*/.exec(t)![0];
  const after = t.slice(digits.length);
  if (!digits || !(after.startsWith(".") || after.startsWith("、") || after.startsWith(" "))) return null;
  return readInt64(digits);
}

function addCitedPiece(piece: string, cited: Set<bigint>) {
  const dash = piece.includes("-") ? "-" : piece.includes("–") ? "–" : null;
  if (dash === null) {
    const n = readInt64(piece);
    if (n !== null && n >= 1n && n <= HIGHEST_CITED) cited.add(n);
    return;
  }
  const at = piece.indexOf(dash);
  const start = readInt64(trim(piece.slice(0, at)));
  const end = readInt64(trim(piece.slice(at + dash.length)));
  if (start === null || end === null || start < 1n || start > HIGHEST_CITED || end > HIGHEST_CITED) return;
  if (start > end || end - start > WIDEST_RANGE) return;
  for (let n = start; n <= end; n++) cited.add(n);
}

/** Adds the numbers cited in brackets in one paragraph: [1], [2, 5], [4-6], [2，7], [6–8]. */
export function collectCitedNumbers(text: string, cited: Set<bigint>) {
  for (let open = text.indexOf("["); open >= 0; open = text.indexOf("[", open)) {
    const close = text.indexOf("]", open + 1);
    if (close < 0) return;
    const group = text.slice(open + 1, close);
    open = close + 1;
    if (!/^[\d ,\-，–]+$/.test(group)) continue;
    for (const piece of group.replaceAll("，", ",").split(",")) addCitedPiece(trim(piece), cited);
  }
}

const bracketedList = (numbers: bigint[]) =>
  numbers
    .slice(0, 6)
    .map((n) => `[${n}]`)
    .join(", ");

export function citationConsistencyIssues(cited: Set<bigint>, references: Set<bigint>, blockCount: number) {
  const issues: AuditIssue[] = [];
  if (cited.size === 0 || references.size === 0) return issues;
  const missing = ascending(cited).filter((n) => !references.has(n));
  if (missing.length) {
    issues.push(
      finding("cite-missing-ref", "error", "引文一致性", `正文引用编号在参考文献中缺失：${bracketedList(missing)}`, {
        detail: "正文出现了上述引文编号，但文末标记为「参考文献」的条目中未找到对应序号。",
      }),
    );
  }
  const uncited = ascending(references).filter((n) => !cited.has(n));
  if (uncited.length) {
    issues.push(
      finding("ref-uncited", "warn", "引文一致性", `存在未被正文引用的参考文献：${bracketedList(uncited)}`, {
        detail: "期刊投稿通常要求参考文献列表与正文引用一一对应。",
        blockIndex: Math.max(0, blockCount - 1),
      }),
    );
  }
  return issues;
}

// The walk over the top-level blocks.

/** The block counts of the report, and what the document-wide checks need of the walk. */
interface Walk extends Pick<AuditStats, BlockCount> {
  profile: FormatProfile | null;
  profileIndent: number;
  profileSpacing: number;
  blockCount: number;
  indentDrift: number;
  lineDrift: number;
  hasTitle: boolean;
  emptyParagraphs: number[];
  leadingSpaces: { block: number; excerpt: string }[];
  headingNotes: { block: number; level: number; excerpt: string }[];
  placeholders: { pattern: string; block: number; excerpt: string }[];
  figureCaptions: CaptionEntry[];
  tableCaptions: CaptionEntry[];
  cited: Set<bigint>;
  referenceNumbers: Set<bigint>;
  /** Findings made during the walk, in block order, ahead of the document-wide ones. */
  issues: AuditIssue[];
}

type BlockCount = "headings" | "bodyParagraphs" | "tables" | "threeLineTables" | "images" | "references";

const attribute = (node: EditorNode, name: string): unknown => (isRecord(node.attrs) ? node.attrs[name] : undefined);

function placeholderIn(t: string): string | null {
  const mark = PLACEHOLDER_MARKS.find((each) => t.includes(each));
  if (mark) return mark;
  return t.split(/[^A-Za-z0-9]/).find((piece) => piece === "TODO" || piece === "TBD") ?? null;
}

/** Two typed spaces at the start of a paragraph, or one ideographic space there, fight the automatic indent. */
function hasLeadingSpaces(text: string): boolean {
  let seen = 0;
  for (const c of text) {
    if (c === "\u3000") return true;
    if (c !== "\t" && c !== " " && c !== "\u00a0") return false;
    if (++seen === 2) return true;
  }
  return false;
}

const drifts = (value: unknown, expected: number, tolerance: number) =>
  typeof value === "number" && Math.abs(value - expected) > tolerance;

function visitBody(walk: Walk, paragraph: EditorNode, t: string, block: number) {
  walk.bodyParagraphs += 1;
  if (charCount(t) <= 100 && isCaptionText(t)) {
    walk.issues.push(
      finding(`unmarked-cap-${block}`, "warn", "语义角色", "检测到图题/表题未标记为居中题注角色", {
        detail: `段落「${firstChars(t, 42)}」疑似图表题注，建议通过一键排版设为居中题注格式。`,
        blockIndex: block,
        snippet: firstChars(t, 48),
        fixable: true,
      }),
    );
  }
  if (drifts(attribute(paragraph, "firstLineIndentChars"), walk.profileIndent, INDENT_TOLERANCE)) walk.indentDrift++;
  if (drifts(attribute(paragraph, "lineSpacing"), walk.profileSpacing, LINE_SPACING_TOLERANCE)) walk.lineDrift++;
}

function visitCaption(walk: Walk, t: string, block: number) {
  const figure = parseCaptionNumber(t, "figure");
  const table = figure ? null : parseCaptionNumber(t, "table");
  if (figure) walk.figureCaptions.push({ ...figure, block });
  else if (table) walk.tableCaptions.push({ ...table, block });
}

function visitParagraph(walk: Walk, paragraph: EditorNode, text: string, t: string, block: number) {
  const role = attribute(paragraph, "blockRole");
  if (paragraph.content?.some((child) => isRecord(child) && child.type === "image")) {
    walk.images += 1;
    return;
  }
  if (withoutWhiteSpace(text) === "") {
    walk.emptyParagraphs.push(block);
    return;
  }
  if (hasLeadingSpaces(text)) walk.leadingSpaces.push({ block, excerpt: firstChars(t, 42) });
  const kind = typeof role === "string" ? role : "body";
  if (kind === "body") visitBody(walk, paragraph, t, block);
  else if (kind === "caption") visitCaption(walk, t, block);
  else if (kind === "docTitle") walk.hasTitle = true;
  else if (kind === "reference") {
    walk.references += 1;
    const number = parseReferenceNumber(t);
    if (number !== null) walk.referenceNumbers.add(number);
  }
  if (kind !== "reference") collectCitedNumbers(t, walk.cited);
}

function visitTable(walk: Walk, table: EditorNode, t: string, block: number) {
  walk.tables += 1;
  if (attribute(table, "threeLine") !== false) {
    walk.threeLineTables += 1;
    return;
  }
  walk.issues.push(
    finding(`tbl-grid-${block}`, "warn", "表格规范", `表 #${walk.tables} 仍为普通网格线`, {
      detail: "学术期刊通常要求使用三线表（顶底 1.5pt、表头下 0.75pt、隐藏竖线）。",
      blockIndex: block,
      snippet: firstChars(t, 48),
      fixable: true,
    }),
  );
}

function visitHeading(walk: Walk, heading: EditorNode, t: string, block: number) {
  walk.headings += 1;
  const value = attribute(heading, "level");
  const fits = typeof value === "number" && Number.isInteger(value) && value >= -(2 ** 63) && value < 2 ** 63;
  const level = fits ? value : 1;
  walk.headingNotes.push({ block, level, excerpt: firstChars(t, 48) });
  if (block === 0 && level === 1) walk.hasTitle = true;
}

function visitBlock(walk: Walk, node: unknown, block: number) {
  if (!isRecord(node) || typeof node.type !== "string") return;
  const element = node as unknown as EditorNode;
  const text = textOf(element);
  const t = trim(text);
  const pattern = t ? placeholderIn(t) : null;
  if (pattern) walk.placeholders.push({ pattern, block, excerpt: firstChars(t, 60) });
  if (element.type === "paragraph") visitParagraph(walk, element, text, t, block);
  if (element.type === "table") visitTable(walk, element, t, block);
  if (element.type === "heading") visitHeading(walk, element, t, block);
}

// The document-wide checks, in the order their findings are listed.

const isEmptyDocument = (walk: Walk) =>
  walk.bodyParagraphs === 0 && walk.headings === 0 && walk.tables === 0 && walk.images === 0;

function contentIssues(walk: Walk, inspection: AuditInspection | null): AuditIssue[] {
  const issues: AuditIssue[] = [];
  if (isEmptyDocument(walk)) {
    issues.push(
      finding("empty-document", "error", "内容完整性", "当前文档尚无有效正文内容", {
        detail: "请先输入正文、导入 .docx 文稿或由写作助手生成草稿后再执行规范体检。",
      }),
    );
  }
  const features = (inspection?.lost_features ?? []).filter((feature) => typeof feature === "string");
  if (inspection?.is_complex_ooxml !== true && features.length === 0) return issues;
  const named = features.length ? features.join("、") : "复杂 OOXML 元素";
  issues.push(
    finding("ooxml-fidelity-loss", "error", "OOXML 保真度", `原文档含富文本不可无损往返元素（${named}）`, {
      detail:
        "Tiptap 编辑器内已自动降级为受保护预览模式，直接导出会丢失上述原生 Word 结构，请使用「另存为新副本」或在审校润色流程中执行原位补丁。",
      snippet: named,
    }),
  );
  return issues;
}

function cleanlinessIssues(walk: Walk): AuditIssue[] {
  const issues: AuditIssue[] = [];
  const [empty] = walk.emptyParagraphs;
  if (empty !== undefined) {
    const title = `全文存在 ${walk.emptyParagraphs.length} 处多余空行/分页空段`;
    issues.push(
      finding(`empty-paras-${empty}`, "warn", "文档清洗", title, {
        detail: "空回车、软回车或分页空段会破坏学术版面节奏，点击一键修复即可自动清除。",
        blockIndex: empty,
        fixable: true,
      }),
    );
  }
  const [spaces] = walk.leadingSpaces;
  if (spaces) {
    const title = `检测到 ${walk.leadingSpaces.length} 段存在段首手打空格/全角空格`;
    issues.push(
      finding(`leading-spaces-${spaces.block}`, "warn", "文档清洗", title, {
        detail: `首处位于「${spaces.excerpt}」，手打空格会与自动首行缩进叠加造成双重错位。`,
        blockIndex: spaces.block,
        snippet: spaces.excerpt,
        fixable: true,
      }),
    );
  }
  return issues;
}

function structureIssues(walk: Walk, firstBlock: unknown): AuditIssue[] {
  const issues: AuditIssue[] = [];
  let previous = 0;
  for (const { block, level, excerpt } of walk.headingNotes) {
    if (previous >= 1 && level > previous + 1) {
      issues.push(
        finding(`h-jump-${block}`, "warn", "标题层级", `标题跨级跳跃（H${previous} → H${level}）`, {
          detail: `「${excerpt}」从 ${previous} 级标题直接跳到 ${level} 级标题，建议补齐中间层级。`,
          blockIndex: block,
          snippet: excerpt,
        }),
      );
    }
    previous = level;
  }
  if (!walk.hasTitle && walk.blockCount >= 2) {
    issues.push(
      finding("missing-doc-title", "warn", "文档结构", "未识别到正规「文档主标题」角色", {
        detail: "文档首段未标记为主标题（docTitle），导出 Word 时可能无法按期刊要求居中加粗排布。",
        snippet: firstChars(isRecord(firstBlock) ? textOf(firstBlock as unknown as EditorNode) : "", 48),
        fixable: true,
      }),
    );
  }
  return issues;
}

function placeholderIssues(walk: Walk): AuditIssue[] {
  const [first] = walk.placeholders;
  if (!first) return [];
  const title = `全文残留 ${walk.placeholders.length} 处待补充占位符（如 ${first.pattern}）`;
  return [
    finding(`placeholder-${first.block}`, "error", "内容完整性", title, {
      detail: `首处位于「${first.excerpt}」，交稿前请补全真实数据或正式申报信息。`,
      blockIndex: first.block,
      snippet: first.excerpt,
    }),
  ];
}

function bodyFormatIssues(walk: Walk): AuditIssue[] {
  const issues: AuditIssue[] = [];
  if (walk.indentDrift > 0) {
    const title = `${walk.indentDrift} 段正文首行缩进与当前规范（${numberText(walk.profileIndent)} 字符）不一致`;
    issues.push(
      finding("body-indent-drift", "warn", "正文规范", title, {
        detail: "点击「按规范一键排版」即可统一全篇首行缩进。",
        fixable: true,
      }),
    );
  }
  if (walk.lineDrift > 0) {
    const title = `${walk.lineDrift} 段正文行距与当前规范（${numberText(walk.profileSpacing)} 倍）不一致`;
    issues.push(
      finding("body-line-drift", "warn", "正文规范", title, {
        detail: "点击「按规范一键排版」即可统一全篇行距。",
        fixable: true,
      }),
    );
  }
  return issues;
}

function passIssues(walk: Walk): AuditIssue[] {
  const { profile } = walk;
  const issues: AuditIssue[] = [];
  if (walk.tables > 0 && walk.tables === walk.threeLineTables) {
    const size = numberText(profileNumber(profile, ["table", "fontSizePt"], 9.5));
    issues.push(
      finding("pass-three-line", "pass", "表格规范", `全部 ${walk.tables} 张表格均符合标准学术三线表`, {
        detail: `导出 Word 将自动套用顶底 1.5pt / 表头下 0.75pt 线宽、自适应列宽与表内 ${size}pt 字体。`,
      }),
    );
  }
  const clean = !walk.indentDrift && !walk.lineDrift && !walk.emptyParagraphs.length && !walk.leadingSpaces.length;
  if (walk.bodyParagraphs > 0 && clean) {
    const label = profileText(profile, ["shortLabel"], "中文核心期刊");
    const fonts = `${profileText(profile, ["fonts", "eastAsiaBody"], "SimSun")} + ${profileText(profile, ["fonts", "asciiBody"], "Times New Roman")}`;
    const size = numberText(profileNumber(profile, ["body", "sizePt"], 10.5));
    const spacing = `${numberText(walk.profileSpacing)} 倍行距 · 首行缩进 ${numberText(walk.profileIndent)} 字符`;
    issues.push(
      finding("pass-body-format", "pass", "正文规范", `全部 ${walk.bodyParagraphs} 段正文排版与「${label}」规范一致`, {
        detail: `${fonts} ${size}pt · ${spacing} · 无多余空行。`,
      }),
    );
  }
  if (walk.bodyParagraphs > 0 && walk.placeholders.length === 0) {
    issues.push(
      finding("pass-no-placeholders", "pass", "内容完整性", "未检测到未填写的 [待填] / TBD 占位符", {
        detail: "正文及表格字段均已填写完毕。",
      }),
    );
  }
  return issues;
}

function documentIssues(walk: Walk, firstBlock: unknown, inspection: AuditInspection | null): AuditIssue[] {
  return [
    ...walk.issues,
    ...contentIssues(walk, inspection),
    ...cleanlinessIssues(walk),
    ...structureIssues(walk, firstBlock),
    ...checkCaptionNumbering(walk.figureCaptions, "图题"),
    ...checkCaptionNumbering(walk.tableCaptions, "表题"),
    ...citationConsistencyIssues(walk.cited, walk.referenceNumbers, walk.blockCount),
    ...placeholderIssues(walk),
    ...bodyFormatIssues(walk),
    ...passIssues(walk),
  ];
}

function newWalk(profile: FormatProfile | null, blockCount: number): Walk {
  return {
    profile,
    profileIndent: profileNumber(profile, ["body", "firstLineIndentChars"], 2),
    profileSpacing: profileNumber(profile, ["body", "lineSpacing"], 1.5),
    blockCount,
    headings: 0,
    bodyParagraphs: 0,
    tables: 0,
    threeLineTables: 0,
    images: 0,
    references: 0,
    indentDrift: 0,
    lineDrift: 0,
    hasTitle: false,
    emptyParagraphs: [],
    leadingSpaces: [],
    headingNotes: [],
    placeholders: [],
    figureCaptions: [],
    tableCaptions: [],
    cited: new Set(),
    referenceNumbers: new Set(),
    issues: [],
  };
}

/** The counts, the score and the summary line over the finished list of findings. */
function reportOf(walk: Walk, issues: AuditIssue[]): AuditReport {
  const errors = issues.filter(({ severity }) => severity === "error").length;
  const warnings = issues.filter(({ severity }) => severity === "warn").length;
  const fixableIssues = issues.filter(({ severity, fixable }) => severity !== "pass" && fixable).length;
  const penalty = 14 * errors + 7 * warnings;
  const score = isEmptyDocument(walk) || penalty > 100 ? 0 : 100 - penalty;
  const { headings, bodyParagraphs, tables, threeLineTables, images, references } = walk;
  const label = profileText(walk.profile, ["shortLabel"], "中文核心期刊");
  const summary =
    `按「${label}」规范完成实测体检（${score}/100 分）：${errors} 项必改 · ${warnings} 项建议优化` +
    `（其中 ${fixableIssues} 项可一键排版修复）· 共扫描 ${headings} 处标题、${bodyParagraphs} 段正文、${tables} 张表、${images} 张图。`;
  const stats = {
    headings,
    bodyParagraphs,
    tables,
    threeLineTables,
    images,
    references,
    placeholders: walk.placeholders.length,
    emptyParagraphs: walk.emptyParagraphs.length,
    fixableIssues,
    errors,
    warnings,
  };
  return { ok: true, score, summary, stats, issues, error: null };
}

/** The formatting report of the tree against the profile in force (null for the built-in one). It never fails. */
export function auditTree(
  doc: EditorNode,
  profile: FormatProfile | null,
  inspection: AuditInspection | null,
): AuditReport {
  const blocks: unknown[] = Array.isArray(doc.content) ? doc.content : [];
  const walk = newWalk(profile, blocks.length);
  blocks.forEach((node, block) => visitBlock(walk, node, block));
  return reportOf(walk, documentIssues(walk, blocks[0], inspection));
}
