// The agent's guard plug-in. It refuses shell commands that would damage a paper, points out slips right after they
// are made, keeps old images from filling the model's context, and carries the project's state through a compaction.
//
// The agent takes every export of this file for a plug-in, so there is exactly one.
import { existsSync, readdirSync, readFileSync, statSync } from "node:fs";
import { join, relative, resolve } from "node:path";

export const NerithGuardPlugin = async (context) => {
  const workspace = context?.directory || context?.worktree || "";
  return {
    "experimental.chat.messages.transform": quietly((_, { messages }) => evictOldMedia(messages)),
    "tool.execute.before": async ({ tool }, output) => {
      if (isShell(tool)) refuseHarmfulCommand(String(output?.args?.command ?? ""));
    },
    "tool.execute.after": quietly(({ tool, args }, output) => {
      const remark = isShell(tool) ? plotReminder(args.command) : backslashWarning(tool, args, workspace);
      if (remark) output.output = `${output.output ?? ""}\n\n${remark}`;
    }),
    // A command gets the user's own settings folders in place of the agent's, and none of the agent's secrets.
    "shell.env": quietly((_, { env }) => Object.assign(env, JSON.parse(process.env.NERITH_USER_ENVIRONMENT))),
    "experimental.session.compacting": quietly((_, output) => {
      if (workspace) output.context.push(researchState(workspace));
    }),
  };
};

const isShell = (tool) => tool === "bash" || tool.endsWith("_bash");

/** The result of `work`, or nothing when it throws. */
function ifPossible(work) {
  try {
    return work();
  } catch {
    return undefined;
  }
}

/** A hook that only helps must never end the turn. */
const quietly = (hook) => async (input, output) => void ifPossible(() => hook(input, output));

// Old images

const MEDIA_BATCH_EVICT_STRIDE = 4;
const MAX_RETAINED_HISTORICAL_MEDIA_CHARS = 3_200_000;

const isMedia = (file) => /^(image\/|application\/pdf$)/.test(file.mime ?? "");
const nameOf = (file) => file.filename || file.mime || "image";
const weightOf = (files) => files.reduce((sum, file) => sum + (file.url?.length ?? 0), 0);

function toolMedia({ type, state }) {
  const media = type === "tool" && state?.status === "completed" ? (state.attachments ?? []).filter(isMedia) : [];
  if (media.length === 0) return [];
  const evict = () => {
    state.attachments = state.attachments.filter((file) => !isMedia(file));
    if (state.output?.includes("卸载")) return;
    state.output = `${state.output ?? ""}\n[历史附件已从上下文卸载：${media.map(nameOf).join("、")}；需要时可重新读取]`;
  };
  return [{ weight: weightOf(media), evict }];
}

function userMedia(part, index, parts) {
  if (part.type !== "file" || !isMedia(part)) return [];
  const { id, sessionID, messageID } = part;
  const text = `[历史附件已从上下文卸载：${nameOf(part)}]`;
  return [{ weight: weightOf([part]), evict: () => (parts[index] = { id, sessionID, messageID, type: "text", text }) }];
}

/** What the model has already seen and answered, oldest first. */
function historicalMedia(messages) {
  const last = messages.findLastIndex(({ info }) => info.role === "assistant");
  const isPending = last === messages.length - 1 || messages[last]?.info.finish !== "stop";
  return messages
    .slice(0, Math.max(0, isPending ? last : last + 1))
    .flatMap(({ info, parts }) => parts.flatMap(info.role === "assistant" ? toolMedia : userMedia));
}

// Evicting in strides keeps the start of the conversation the same from turn to turn, so gateways can cache it.
function evictOldMedia(messages) {
  const items = historicalMedia(messages);
  const wholeStrides = items.length - (items.length % MEDIA_BATCH_EVICT_STRIDE);
  let kept = items.reduce((sum, item) => sum + item.weight, 0);
  for (const [index, item] of items.entries()) {
    if (index >= wholeStrides && kept <= MAX_RETAINED_HISTORICAL_MEDIA_CHARS) return;
    item.evict();
    kept -= item.weight;
  }
}

// Refused commands

const VERSION_STORE = /\.orvanta-paper-versions/i;
const INTO_VERSION_STORE = />[>|]?\s*(?:"[^"]*|'[^']*|(?:\\.|[^\s;&|])*)\.orvanta-paper-versions/i;
const CHANGING_VERB =
  /(?<![\w.-])(rm|del|erase|rmdir|Remove-Item|mv|Move-Item|Set-Content|Out-File|git\s+clean|chmod|truncate)(?![\w./-])/i;

const SOURCE_FILE = /\.(tex|bib)\b/i;
const EDITS_IN_PLACE = /\b(sed|perl)\s(?:"[^"]*"|'[^']*'|[^"';&|\n])*?(?<=\s)(-[Ea-z0-9]*i|--in-place)/;
const WRITES_BACK = /\b(Set-Content|sc|Add-Content|Out-File|WriteAll(Text|Lines))\b|>\s*["']?[^\s;&|]*\.(tex|bib)\b/i;
const REPLACES = /\s-[ci]?replace\b|\.Replace\(|\[regex\]::Replace/i;
const PYTHON_ONE_LINER = /\bpython[\d.]*\s+-c\b/i;
const PYTHON_REPLACES = /\bre\.subn?\(|\.replace\(/;
const PYTHON_WRITES = /\.write(_text|_bytes|lines)?\(/;

const matchesAll = (command, ...patterns) => patterns.every((pattern) => pattern.test(command));

const changesVersions = (command) =>
  INTO_VERSION_STORE.test(command) ||
  matchesAll(command, VERSION_STORE, CHANGING_VERB) ||
  matchesAll(command, VERSION_STORE, EDITS_IN_PLACE);

const rewritesSource = (command) =>
  SOURCE_FILE.test(command) &&
  (EDITS_IN_PLACE.test(command) ||
    matchesAll(command, WRITES_BACK, REPLACES) ||
    matchesAll(command, PYTHON_ONE_LINER, PYTHON_REPLACES, PYTHON_WRITES));

const runs = (script) => (command) => script.test(command);

const REFUSALS = [
  [changesVersions, "历史论文版本（.orvanta-paper-versions）是只读的，不能删除、移动或改写。请修改当前文稿。"],
  [
    rewritesSource,
    "不能用 shell 按模式改写 .tex 或 .bib 文件，这容易损坏反斜杠和编码。请改用 edit、apply_patch 或 write 工具。",
  ],
  [runs(/confirm_ui[\\/]server\.py/), "confirm_ui/server.py 会启动网页服务并卡住本轮对话。需要确认时请直接询问用户。"],
  [runs(/svg_editor[\\/]server\.py/), "svg_editor/server.py 会启动网页服务并卡住本轮对话。请直接编辑 SVG 文件。"],
  [runs(/\bpdf_to_md\.py/), "pdf_to_md.py 已移除。请阅读演示文稿的 sources/MANIFEST.md。"],
  [runs(/\bimage_gen\.py/), "请改用工具 nerith_nerith_ppt_generate_image 生成图片。"],
  [runs(/\bimage_search\.py/), "请改用工具 nerith_nerith_ppt_fetch_stock_image 获取图库图片。"],
  [runs(/\bupdate_repo\.py/), "内置的幻灯片引擎是只读的，不能更新。"],
];

function refuseHarmfulCommand(command) {
  const refusal = REFUSALS.find(([applies]) => applies(command));
  if (refusal) throw new Error(`[NerithGuard] ${refusal[1]}`);
}

// Remarks on a tool's result

const EDITING_TOOLS = ["edit", "write", "multiedit", "apply_patch"];
const MAX_SCANNED_BYTES = 2 * 1024 * 1024;
const MAX_HITS_PER_FILE = 6;
const VERBATIM_EDGE = /(?<!\\)\\(begin|end)\{(?:verbatim|lstlisting|minted)\*?\}/;
const DOUBLED_COMMAND = new RegExp(
  String.raw`(?<!\\)\\\\(?:(?:begin|end|section\*?|subsection|subsubsection|cite[pt]?|caption|label|bibliography)\{` +
    String.raw`|(?:includegraphics|usepackage|documentclass)[{[])`,
);

const withoutComment = (line) => line.match(/^(?:\\.|[^%\\])*/)[0];

function doubledBackslashes(file) {
  const info = statSync(file);
  if (!info.isFile() || info.size > MAX_SCANNED_BYTES) return [];
  const hits = [];
  let inVerbatim = false;
  for (const [index, line] of readFileSync(file, "utf8").split("\n").entries()) {
    const code = inVerbatim ? line : withoutComment(line);
    const edge = code.match(VERBATIM_EDGE);
    const hit = !inVerbatim && !edge && code.match(DOUBLED_COMMAND);
    if (hit) hits.push(`L${index + 1}: ${hit[0]}`);
    if (edge) inVerbatim = edge[1] === "begin" && !code.includes("\\end{");
  }
  return hits.slice(0, MAX_HITS_PER_FILE);
}

function touchedFiles({ filePath, patchText = "" }, workspace) {
  const patched = [...patchText.matchAll(/^\*\*\* (?:Add|Update) File: (.+)$/gm)].map((match) => match[1].trim());
  return [...new Set([filePath, ...patched].filter(Boolean).map((path) => resolve(workspace, path)))];
}

function backslashWarning(tool, args, workspace) {
  if (!EDITING_TOOLS.includes(tool)) return undefined;
  const findings = touchedFiles(args, workspace)
    .filter((file) => /\.tex$/i.test(file))
    .map((file) => [relative(workspace, file), ifPossible(() => doubledBackslashes(file)) ?? []])
    .filter(([, hits]) => hits.length > 0)
    .map(([file, hits]) => `- ${file}：${hits.join("；")}`);
  if (findings.length === 0) return undefined;
  return ["[NerithGuard 警告] 以下 LaTeX 命令前写成了双反斜杠，请改为单个反斜杠：", ...findings].join("\n");
}

function plotReminder(command) {
  if (!matchesAll(command, /\b(python3?|uv\s+run|Rscript)\b/i, /plot|fig|chart|seaborn/i)) return undefined;
  return (
    "[NerithGuard 提示] 请检查标签、图例和色条是否相互遮挡，" +
    "并用 nerith_nerith_render_pdf_pages 或 visual-critic 子代理查看渲染后的页面。"
  );
}

// What survives a compaction

const CLAIM_STATUSES = ["supported", "partial", "unverified", "contradicted"];
const OPEN_STATUSES = ["contradicted", "unverified"];
const DECK_LANDMARKS = [
  ".",
  "deck.json",
  "design_spec.md",
  "spec_lock.md",
  "validation/svg_quality_report.json",
  "svg_output",
  "authoring-svg-flat",
];

const readText = (...path) => ifPossible(() => readFileSync(join(...path), "utf8"));
const readJson = (...path) => ifPossible(() => JSON.parse(readText(...path)));
const namesIn = (...path) => ifPossible(() => readdirSync(join(...path))) ?? [];

function shorten(text, limit) {
  const characters = [...text];
  return characters.length > limit ? `${characters.slice(0, limit).join("")}…` : text;
}

function excerpt(folder, name, limit) {
  const text = readText(folder, name)?.trim();
  return text && `### ${name}\n${shorten(text, limit)}`;
}

function ledgerSummary(workspace) {
  const claims = readJson(workspace, ".nerith/state/claim_ledger.json")?.claims;
  if (!Array.isArray(claims)) return undefined;
  const counts = CLAIM_STATUSES.map(
    (status) => `${status} ${claims.filter((claim) => claim?.status === status).length}`,
  );
  const open = claims
    .filter((claim) => OPEN_STATUSES.includes(claim?.status))
    .slice(0, 10)
    .map(({ id, status, claim }) => `- [${id}|${status}] ${shorten(String(claim ?? ""), 120)}`);
  return [`### 论断台账\n共 ${claims.length} 条：${counts.join("，")}`, ...open].join("\n");
}

function latestDeck(workspace) {
  const modified = (path) => ifPossible(() => statSync(path).mtimeMs) ?? 0;
  const touched = (deck) => Math.max(...DECK_LANDMARKS.map((name) => modified(join(deck, name))));
  return namesIn(workspace, "ppt-decks")
    .map((name) => join(workspace, "ppt-decks", name))
    .filter((deck) => ifPossible(() => statSync(deck).isDirectory()))
    .sort((a, b) => touched(b) - touched(a))[0];
}

function qualitySummary(deck) {
  const report = readJson(deck, "validation/svg_quality_report.json");
  if (!report) return undefined;
  const { files = [], project_issues: issues = [] } = report;
  const inSlides = (kind) => files.flatMap((file) => file[kind] ?? []).length;
  const errors = issues.filter(({ severity }) => /^error$/i.test(severity)).length;
  return `- 质量报告：错误 ${inSlides("errors") + errors}，警告 ${inSlides("warnings") + issues.length - errors}`;
}

function deckAnchor(workspace) {
  const deck = latestDeck(workspace);
  if (!deck) return undefined;
  const isRoundTrip = existsSync(join(deck, "analysis/roundtrip_manifest.json"));
  const slideFolder = isRoundTrip ? "authoring-svg-flat" : "svg_output";
  const slides = namesIn(deck, slideFolder)
    .filter((name) => name.endsWith(".svg") && !name.startsWith("_"))
    .sort(new Intl.Collator("en", { numeric: true }).compare);
  const notes = namesIn(deck, "notes").filter((name) => name.endsWith(".md"));
  const hasTotal = notes.includes("total.md");
  return [
    `### 当前演示文稿 ${relative(workspace, deck)}`,
    `- 模式：${isRoundTrip ? "母版回写（round trip）" : "全新生成（generate）"}`,
    `- ${slideFolder}/ 共 ${slides.length} 页：${slides.slice(0, 16).join("、")}${slides.length > 16 ? "…" : ""}`,
    `- 讲稿 ${notes.length - hasTotal} 篇，${hasTotal ? "已有" : "尚无"} total.md`,
    `- ${existsSync(join(deck, "sources/PAPER_MAP.md")) ? "已有" : "尚无"} sources/PAPER_MAP.md`,
    qualitySummary(deck),
    excerpt(deck, "sources/DESIGN_DNA.md", 480),
    excerpt(deck, "spec_lock.md", 650) || excerpt(deck, "design_spec.md", 650),
    "改动页面后先用 nerith_nerith_ppt_render_slides 查看效果，再用 nerith_nerith_ppt_export_pptx 导出。",
  ]
    .filter(Boolean)
    .join("\n");
}

function researchState(workspace) {
  return [
    "## Velmora Zelmar 持久研究状态（压缩保留）\n" +
      "- .tex 与 .bib 只用 edit 或 apply_patch 修改。\n" +
      "- 编译之后查看渲染出的页面。\n" +
      "- 幻灯片遵循幻灯片引擎的桌面端约定，并查看渲染出的幻灯片。",
    ifPossible(() => ledgerSummary(workspace)),
    existsSync(join(workspace, "generated/metrics_macros.tex")) &&
      "实验数字有变时，用 nerith_nerith_sync_metrics_tex 更新 generated/metrics_macros.tex。",
    excerpt(workspace, "BRIEF.md", 600),
    excerpt(workspace, "PLAN.md", 800),
    ifPossible(() => deckAnchor(workspace)),
  ]
    .filter(Boolean)
    .join("\n\n");
}
