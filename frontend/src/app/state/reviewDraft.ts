// The literature review that papers sent to the Word editor become: a skeleton in Markdown that groups what the
// library knows of each paper and leaves the author's own judgement as marked gaps.

import type { PaperMetadata } from "@/native/literature";

const firstSentence = (text: string) => {
  const trimmed = text.replace(/\s+/g, " ").trim();
  const end = trimmed.search(/[。！？.!?](\s|$)/);
  return end >= 0 ? trimmed.slice(0, end + 1) : trimmed;
};

const byline = ({ authors, year, venue }: PaperMetadata) =>
  [authors.slice(0, 3).join(", ") + (authors.length > 3 ? " 等" : ""), year, venue].filter(Boolean).join(" · ");

const reference = (paper: PaperMetadata, index: number) =>
  `${index + 1}. ${paper.gbt7714.trim() || [byline(paper), paper.title, paper.doi && `DOI: ${paper.doi}`].filter(Boolean).join(". ")}`;

const cell = (text: string) => text.replaceAll("|", "/").replace(/\s+/g, " ").trim() || "—";

export function buildStructuredReviewDraftFromPapers(papers: PaperMetadata[], topic = "文献综述"): string {
  const sorted = [...papers].sort((a, b) => (a.year ?? 0) - (b.year ?? 0));
  const summaries = sorted.flatMap((paper, index) => [
    `### ${paper.title}`,
    "",
    `${byline(paper)} [${index + 1}]`,
    "",
    paper.abstract_text.trim()
      ? `要点：${firstSentence(paper.abstract_text)}`
      : "要点：【待补充：本篇的研究问题与主要结论】",
    "",
    "【待补充：与本研究的关系】",
    "",
  ]);
  const table = [
    "| 文献 | 年份 | 出处 | 要点 |",
    "| --- | --- | --- | --- |",
    ...sorted.map(
      (paper, index) =>
        `| [${index + 1}] ${cell(paper.title)} | ${paper.year ?? "—"} | ${cell(paper.venue)} | ${cell(firstSentence(paper.abstract_text))} |`,
    ),
  ];
  return [
    `# ${topic}`,
    "",
    "## 1 引言",
    "",
    `本综述梳理 ${papers.length} 篇相关文献。【待补充：研究背景与综述范围】`,
    "",
    "## 2 研究现状",
    "",
    ...summaries,
    "## 3 比较与讨论",
    "",
    ...table,
    "",
    "【待补充：各研究的共识、分歧与空白】",
    "",
    "## 4 结论与展望",
    "",
    "【待补充】",
    "",
    "## 参考文献",
    "",
    ...sorted.map(reference),
  ].join("\n");
}
