// The agent's tool calls in the user's words, and their results as values.

import { isRecord, parseJson } from "@/lib/values";
import type { MessagePart } from "@/native/agentRecords";
import { text } from "@/storage/stored";

export type ToolResult = Record<string, unknown>;

interface ToolWords {
  title: string;
  /** The arguments that may say what the call is about; the first one present is shown. */
  subject?: string[];
  outcome?: (result: ToolResult) => string | false;
  /** The tool ran, but its answer is bad news. */
  failed?: (result: ToolResult) => boolean;
}

const lengthOf = (list: unknown) => (Array.isArray(list) ? list.length : 0);
const papersFound = ({ count }: ToolResult) => `${count} 篇`;

const TOOLS: Record<string, ToolWords> = {
  read: { title: "读取", subject: ["filePath"] },
  write: { title: "写入", subject: ["filePath"] },
  edit: { title: "修改", subject: ["filePath"] },
  apply_patch: { title: "修改文件" },
  glob: { title: "查找文件", subject: ["pattern"] },
  grep: { title: "搜索内容", subject: ["pattern"] },
  list: { title: "浏览目录", subject: ["path"] },
  bash: { title: "运行命令", subject: ["command"] },
  webfetch: { title: "读取网页", subject: ["url"] },
  websearch: { title: "搜索网页", subject: ["query"] },
  skill: { title: "加载技能", subject: ["name"] },
  task: { title: "委派子代理", subject: ["description"] },
  todowrite: { title: "更新任务清单" },
  question: { title: "向你提问" },
  search_online_papers: { title: "在线检索", subject: ["query"], outcome: papersFound },
  snowball_graph: { title: "追踪引文", outcome: papersFound },
  search_local_library: {
    title: "检索文献库",
    subject: ["query"],
    outcome: (result) => `${lengthOf(result.matched_papers)} 篇 · ${lengthOf(result.excerpts)} 段`,
  },
  fetch_paper_fulltext: {
    title: "阅读全文",
    subject: ["title", "doi", "arxiv_id"],
    outcome: (result) => !result.fulltext_available && "仅摘要",
  },
  add_verified_ref: {
    title: "核验并添加引用",
    subject: ["doi_or_title"],
    outcome: (result) => text(result.cite_key),
  },
  compile_latex: {
    title: "编译论文",
    subject: ["main_file"],
    outcome: ({ success, page_count }) => (success ? Boolean(page_count) && `${page_count} 页` : "编译失败"),
    failed: (result) => !result.success,
  },
  run_integrity_gates: {
    title: "运行完整性门禁",
    outcome: (result) => (result.passed ? "通过" : `${result.blocking_count} 项阻塞`),
    failed: (result) => !result.passed,
  },
  audit_claims: {
    title: "审计主张",
    outcome: (result) => (result.pass ? "通过" : "未通过"),
    failed: (result) => !result.pass,
  },
  upsert_claim: { title: "登记主张", subject: ["claim"] },
  sync_metrics_tex: { title: "同步实验数值", subject: ["metrics_file"] },
  render_pdf_pages: { title: "渲染 PDF 页面" },
  prepare_latex_format: { title: "准备套版副本" },
  list_workspace_files: { title: "浏览工作区" },
  run_data_plot: { title: "绘制统计图", subject: ["output_name"] },
  render_diagram: { title: "绘制图表", subject: ["output_name"] },
  compile_tikz: { title: "编译 TikZ 图", subject: ["output_name", "tex_path"] },
  convert_svg: { title: "导出矢量图", subject: ["output_name", "svg_path"] },
  compose_labeled_figure: { title: "组合标注图", subject: ["output_name"] },
  generate_paper_schematic: { title: "生成示意图", subject: ["output_name"] },
  figure_theme: { title: "设置图表主题", subject: ["venue_preset"] },
  search_sci_icons: { title: "检索科研图标", subject: ["query"] },
  ppt_render_slides: { title: "渲染检查幻灯片", subject: ["deck_dir"] },
  ppt_export_pptx: { title: "导出 PPTX", subject: ["deck_dir"] },
  ppt_import_template: { title: "导入 PPT 模板", subject: ["template_path"] },
  ppt_generate_image: { title: "生成配图", subject: ["output_name"] },
  ppt_fetch_stock_image: { title: "检索图库图片", subject: ["query"] },
  list_domain_packs: { title: "列出领域包" },
  ensure_domain_pack: { title: "安装领域包", subject: ["pack_id"] },
  run_domain_python: { title: "运行领域包脚本", subject: ["pack_id"] },
};

/** The agent knows the application's own tools by the server's name followed by the tool's, which repeats it. */
export const toolName = (call: MessagePart) => (call.tool ?? "").replace(/^(nerith_)+/, "");

/** The agent cuts long output anywhere. A list in indented JSON is kept up to its last whole entry. */
function parseOutput(output: string): unknown {
  const lastEntry = output.lastIndexOf("\n    }");
  return parseJson(output) ?? (lastEntry < 0 ? undefined : parseJson(`${output.slice(0, lastEntry)}}]}`));
}

const results = new WeakMap<MessagePart, ToolResult | null>();

/** The JSON object that a finished call answered with. It is parsed once. */
export function resultOf(call: MessagePart): ToolResult | null {
  if (call.state?.status !== "completed") return null;
  if (!results.has(call)) {
    const value = parseOutput(call.state.output ?? "");
    results.set(call, isRecord(value) ? value : null);
  }
  return results.get(call) ?? null;
}

export const inWorkspace = (path: string, workspaceDir: string) => path.replaceAll(`${workspaceDir}/`, "");

export function describeCall(call: MessagePart, workspaceDir: string) {
  const words = TOOLS[toolName(call)] ?? { title: toolName(call) };
  const { input, status, error } = call.state ?? {};
  const result = resultOf(call);
  const subject = words.subject?.map((key) => text(input?.[key])).find(Boolean) ?? "";
  const refused = /rejected permission|dismissed this question/.test(error ?? "");
  return {
    title: words.title,
    subject: inWorkspace(subject, workspaceDir),
    outcome: refused ? "已拒绝" : (result && words.outcome?.(result)) || "",
    failed: status === "error" || Boolean(result && words.failed?.(result)),
  };
}

/** What a permission is for, as the title of the tool that needs it. */
export const permissionTitle = (permission: string) => TOOLS[permission]?.title ?? permission;
