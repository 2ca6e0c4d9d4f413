// Compares several papers in one table, from their abstracts, the user's notes and a few lines of each text.

import type { ChunkHit, LibraryPaper } from "@/native/library";
import { BUILD_MATRIX } from "./prompts";
import { TRUNCATED_NOTICE } from "./readerAgent";
import { retrieveChunks, type Run } from "./services";

const DEFAULT_FOCUS = "method dataset experiment result limitation";
const STOPPED = "已停止当前文献矩阵生成。";

export interface MatrixRequest {
  papers: LibraryPaper[];
  aspect?: string;
  /** The whole answer so far. */
  onText?: (text: string) => void;
}

function describePaper(paper: LibraryPaper, number: number, chunks: ChunkHit[]): string {
  const authors = paper.authors.slice(0, 2).join(", ") || "Unknown";
  const lines = chunks
    .filter((chunk) => chunk.paper_id === paper.id)
    .slice(0, 2)
    .map((chunk) => `[p.${chunk.page_num}] ${chunk.snippet.slice(0, 260)}`);
  return [
    `[${number}] 《${paper.title}》 (${authors}, ${paper.year ?? "n.d."}, ${paper.venue || "N/A"})`,
    `摘要: ${paper.abstract_text || "无摘要"}`,
    ...(paper.notes.trim() ? [`个人精读笔记: ${paper.notes.slice(0, 360)}`] : []),
    "正文证据:",
    ...(lines.length > 0 ? lines : ["未索引 PDF 正文"]),
  ].join("\n");
}

export async function runLiteratureMatrixAgent(run: Run, { papers, aspect, onText }: MatrixRequest): Promise<string> {
  const focus = aspect?.trim();
  try {
    const chunks = await retrieveChunks(run, focus || DEFAULT_FOCUS, papers, 16);
    const list = papers.map((paper, index) => describePaper(paper, index + 1, chunks)).join("\n\n");
    const answer = await run.services.streamChat(
      [
        { role: "system", content: BUILD_MATRIX },
        { role: "user", content: `对比侧重点：${focus || "综合对比方法、实验指标与研究空白"}\n\n文献列表：\n${list}` },
      ],
      {
        modelTier: "pro",
        temperature: 0.25,
        taskProfile: "synthesis",
        signal: run.signal,
        onProgress: ({ content }) => onText?.(content),
      },
    );
    if (answer.finishReason === "cancelled") return answer.content || STOPPED;
    if (!answer.content.trim()) throw new Error("模型没有返回内容");
    return answer.content + (answer.truncated ? TRUNCATED_NOTICE : "");
  } catch (error) {
    if (run.signal.aborted) return STOPPED;
    throw error;
  }
}
