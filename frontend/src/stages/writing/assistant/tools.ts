// The assistant's tools. They run here in the page; each answers the model with text, or throws what went wrong.

import type { Finding } from "@/latex/DiagnosticList";
import { extensionOf } from "@/lib/paths";
import { clamp, isFiniteNumber, isRecord, parseJson, unique } from "@/lib/values";
import type { ToolCall } from "@/native/chat";
import { listPapers, searchChunks } from "@/native/library";
import { searchPapers, type PaperMetadata } from "@/native/literature";
import type { Workspace } from "../session/workspace";
import { withCitation } from "./bibliography";
import { assistantPath, changeFile, isOpenToAssistant, replaceOnce } from "./edits";
import type { ModifiedFile } from "./messages";

export interface ToolContext {
  workspace: Workspace;
  /** By id, the papers that searches have turned up. Only these can be cited. */
  found: Map<string, PaperMetadata>;
  onEdit: (edit: ModifiedFile) => void;
}

type Arguments = Record<string, unknown>;

interface Tool {
  description: string;
  /** By name, the type and meaning. A name that ends in "?" is optional. */
  parameters: Record<string, [type: "string" | "integer", description: string]>;
  /** What the user reads; the call's path or query follows it. */
  verb: string;
  run: (args: Arguments, context: ToolContext) => Promise<string>;
}

const MAX_READ_CHARS = 24_000;
const MAX_MATCHES = 60;
const MAX_FINDINGS = 20;
const MAX_PAPERS = 8;
const SNIPPET_CHARS = 300;
const SEARCHED_EXTENSIONS = ["tex", "bib", "sty", "cls", "md", "txt"];
const PATH: Tool["parameters"][string] = ["string", "相对于工程根目录的路径"];

function text(args: Arguments, name: string): string {
  const value = args[name];
  if (typeof value !== "string") throw new Error(`缺少参数 ${name}`);
  return value;
}

const integer = (value: unknown, fallback: number) => (isFiniteNumber(value) ? Math.floor(value) : fallback);

export const assistantFiles = ({ explorer }: Workspace) => explorer.files.filter(isOpenToAssistant);

export const findingText = ({ severity, file, line, message }: Finding) =>
  `${severity} ${[file, line].filter(Boolean).join(":")} ${message}`;

/** As many whole lines from `firstLine` on as fit, and where to go on. */
export function excerpt(source: string, firstLine: number): string {
  const lines = source.split("\n");
  const start = clamp(firstLine - 1, 0, lines.length - 1);
  let end = start;
  for (let size = 0; end < lines.length && size < MAX_READ_CHARS; end++) size += lines[end]!.length + 1;
  const shown = lines.slice(start, end).join("\n");
  return start === 0 && end === lines.length ? shown : `[第 ${start + 1}–${end} 行，共 ${lines.length} 行]\n${shown}`;
}

async function edit({ workspace, onEdit }: ToolContext, named: string, change: (text: string | null) => string) {
  const modified = await changeFile(workspace, assistantPath(named), change);
  onEdit(modified);
  if (!(await workspace.buffers.save(modified.path))) throw new Error(`${modified.path} 已在编辑器中修改，但未能保存`);
  return `已写入 ${modified.path}`;
}

async function searchFiles(query: string, workspace: Workspace): Promise<string> {
  const wanted = query.toLowerCase();
  const matches: string[] = [];
  for (const path of assistantFiles(workspace).filter((file) => SEARCHED_EXTENSIONS.includes(extensionOf(file)))) {
    if (matches.length >= MAX_MATCHES) break;
    const lines = (await workspace.buffers.textOf(path).catch(() => "")).split("\n");
    lines.forEach((line, index) => {
      if (line.toLowerCase().includes(wanted)) matches.push(`${path}:${index + 1}: ${line.slice(0, SNIPPET_CHARS)}`);
    });
  }
  return matches.slice(0, MAX_MATCHES).join("\n") || "没有匹配";
}

function offer(papers: PaperMetadata[], { found }: ToolContext): string {
  for (const paper of papers) found.set(paper.id, paper);
  const listed = papers.map(({ id, title, authors, year, venue, doi, abstract_text }) => ({
    paper_id: id,
    ...{ title, authors: authors.slice(0, 3), year, venue, doi },
    abstract: abstract_text.slice(0, SNIPPET_CHARS),
  }));
  return papers.length > 0 ? JSON.stringify(listed) : "没有找到文献";
}

/** Papers whose record holds the query's words come first, then those whose indexed pages do. */
async function searchLibrary(query: string): Promise<PaperMetadata[]> {
  const [papers, hits] = await Promise.all([listPapers(), searchChunks(query).catch(() => [])]);
  const words = query.toLowerCase().split(/\s+/);
  const scored = papers.map((paper) => {
    const record = [paper.title, ...paper.authors, paper.abstract_text, ...paper.tags].join(" ").toLowerCase();
    return { paper, score: words.filter((word) => record.includes(word)).length };
  });
  const byRecord = scored.filter(({ score }) => score > 0).sort((a, b) => b.score - a.score);
  const byPages = hits.flatMap((hit) => papers.find(({ id }) => id === hit.paper_id) ?? []);
  return unique([...byRecord.map(({ paper }) => paper), ...byPages]).slice(0, MAX_PAPERS);
}

async function addCitation(args: Arguments, context: ToolContext): Promise<string> {
  const paper = context.found.get(text(args, "paper_id"));
  if (!paper) throw new Error("未知的 paper_id，请先用 search_library 或 search_online 检索");
  if (extensionOf(text(args, "path")) !== "bib") throw new Error("path 必须是 .bib 文件");
  let key = "";
  await edit(context, text(args, "path"), (old) => {
    const cited = withCitation(old ?? "", paper);
    key = cited.key;
    return cited.bib;
  });
  return `引用键为 ${key}。请在正文中使用 \\cite{${key}}，并确认稿件载入了这个 .bib 文件。`;
}

const TOOLS: Record<string, Tool> = {
  list_files: {
    description: "列出工程中的全部文件",
    parameters: {},
    verb: "列出文件",
    run: async (_, { workspace }) => assistantFiles(workspace).join("\n"),
  },
  read_file: {
    description: "读取一个文本文件，含尚未保存的修改；长文件分段返回",
    parameters: { path: PATH, "start_line?": ["integer", "起始行，从 1 开始"] },
    verb: "读取",
    run: async (args, { workspace }) =>
      excerpt(await workspace.buffers.textOf(assistantPath(text(args, "path"))), integer(args.start_line, 1)),
  },
  search_files: {
    description: "在工程的源文件中查找文字，不区分大小写",
    parameters: { query: ["string", "要查找的文字"] },
    verb: "查找",
    run: (args, { workspace }) => searchFiles(text(args, "query"), workspace),
  },
  edit_file: {
    description: "把文件中恰好出现一次的 old_text 替换为 new_text",
    parameters: { path: PATH, old_text: ["string", "原文，须逐字一致"], new_text: ["string", "新的文字"] },
    verb: "修改",
    run: (args, context) =>
      edit(context, text(args, "path"), (old) =>
        replaceOnce(old ?? "", text(args, "old_text"), text(args, "new_text")),
      ),
  },
  write_file: {
    description: "新建文件，或整体重写一个文件",
    parameters: { path: PATH, content: ["string", "完整内容"] },
    verb: "写入",
    run: (args, context) => edit(context, text(args, "path"), () => text(args, "content")),
  },
  compile: {
    description: "编译主文件，返回错误与警告",
    parameters: {},
    verb: "编译",
    async run(_, { workspace }) {
      const report = await workspace.build.compile();
      if (!report) throw new Error("编译已中止");
      const outcome = [report.summary, ...report.findings.slice(0, MAX_FINDINGS).map(findingText)].join("\n");
      if (!report.success) throw new Error(outcome);
      return outcome;
    },
  },
  search_library: {
    description: "检索研究者的本地文献库",
    parameters: { query: ["string", "以空格分隔的关键词；空字符串列出最近的文献"] },
    verb: "检索文献库",
    run: async (args, context) => offer(await searchLibrary(text(args, "query").trim()), context),
  },
  search_online: {
    description: "在 OpenAlex 与 arXiv 上检索文献",
    parameters: { query: ["string", "英文检索式"], "limit?": ["integer", "结果数，3 到 8"] },
    verb: "在线检索",
    async run(args, context) {
      const limit = clamp(integer(args.limit, 5), 3, MAX_PAPERS);
      const { papers, source_stats } = await searchPapers(text(args, "query"), {
        sources: ["openalex", "arxiv"],
        limit,
      });
      const errors = source_stats.flatMap(({ error }) => error ?? []);
      if (papers.length === 0 && errors.length > 0) throw new Error(errors.join("\n"));
      const standing = papers.filter((paper) => !paper.is_retracted);
      return offer(standing, context);
    },
  },
  add_citation: {
    description: "把检索到的一篇文献写入 .bib 文件，返回它的引用键",
    parameters: {
      paper_id: ["string", "检索结果中的 paper_id"],
      path: ["string", "稿件所用的 .bib 文件，不存在则新建"],
    },
    verb: "添加引用到",
    run: addCitation,
  },
};

export const TOOL_DEFINITIONS = Object.entries(TOOLS).map(([name, { description, parameters }]) => {
  const properties = Object.entries(parameters).map(([key, [type, description]]) => [
    key.replace("?", ""),
    { type, description },
  ]);
  const required = Object.keys(parameters).filter((key) => !key.endsWith("?"));
  const schema = { type: "object", properties: Object.fromEntries(properties), required };
  return { type: "function", function: { name, description, parameters: schema } };
});

export function prepareCall({ name, arguments: written }: ToolCall) {
  const tool = Object.hasOwn(TOOLS, name) ? TOOLS[name] : undefined;
  const args = parseJson(written || "{}");
  const subject = isRecord(args) ? (args.path ?? args.query ?? "") : "";
  return {
    title: `${tool?.verb ?? name} ${String(subject)}`.trim(),
    async run(context: ToolContext): Promise<string> {
      if (!tool) throw new Error(`没有名为 ${name} 的工具`);
      if (!isRecord(args)) throw new Error("参数不是有效的 JSON 对象");
      return tool.run(args, context);
    },
  };
}
