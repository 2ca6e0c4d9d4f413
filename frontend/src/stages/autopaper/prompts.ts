// Everything that the paper workshop says to the agent.

import type { Finding } from "@/latex/DiagnosticList";
import type { LibraryPaper } from "@/native/library";
import type { Revision } from "./model/revisions";

export interface TemplateReference {
  title: string;
  /** Its main file, relative to the workspace. */
  path: string;
}

interface Surroundings {
  projectId: string;
  projectName: string;
  mainFile: string | null;
  papers: LibraryPaper[];
  template: TemplateReference | null;
}

function paperLine({ id, title, year, doi, arxiv_id }: LibraryPaper): string {
  const facts = [year, doi && `DOI ${doi}`, arxiv_id && `arXiv ${arxiv_id}`, `paper_id ${id}`];
  return `- ${title}（${facts.filter(Boolean).join("，")}）`;
}

export function turnContext({ projectId, projectName, mainFile, papers, template }: Surroundings): string {
  return [
    `当前研究课题是「${projectName}」。调用 nerith 工具和委派子代理时都传入 project_id: ${JSON.stringify(projectId)}。`,
    mainFile ? `当前主稿是 ${mainFile}。` : "工作区还没有主稿；需要成稿时新建 manuscript/main.tex。",
    "消息中“附件：”之后是工作区里的文件或文件夹，需要时用 read 读取。",
    template &&
      `作者选择了模板「${template.title}」，参考文件是 ${template.path}。按它的文档类和版式写作，把用到的样式文件复制到主稿旁边，不要修改参考文件。`,
    papers.length > 0 && "作者为本次任务选定的文献如下。优先依据它们，引用前仍须经 nerith_add_verified_ref 核验：",
    ...papers.map(paperLine),
  ]
    .filter(Boolean)
    .join("\n");
}

export const placeOf = ({ file, line }: { file?: string | null; line?: number | null }) =>
  [file, line].filter(Boolean).join(":");

export function fixRequest(findings: Finding[]): string {
  const lines = findings.map((finding) => ["-", placeOf(finding), finding.message].filter(Boolean).join(" "));
  return ["请修复以下问题，然后重新编译并运行门禁。缺少数据或出处的不要编造，告诉我还需要什么。", ...lines].join("\n");
}

export function revisionRequest(revisions: Revision[]): string {
  const items = revisions.map(({ page, source, quote, note }, index) =>
    [
      `${index + 1}. 第 ${page} 页${source ? `，${placeOf(source)} 附近` : ""}：${note.trim()}`,
      quote && `   原文：${quote}`,
    ].filter(Boolean),
  );
  return ["请按我在 PDF 上的批注逐条修改，只改这些位置，改完重新编译。", ...items.flat()].join("\n");
}
