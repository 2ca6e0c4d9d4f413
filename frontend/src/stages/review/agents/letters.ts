// The point-by-point response letter, in Markdown for reading and in LaTeX for the submission system.

import type { RebuttalIssue } from "./rebuttal";

/** Reviewers in the order they first appear, each with their issues. */
function byReviewer(issues: RebuttalIssue[]): [string, RebuttalIssue[]][] {
  const groups = new Map<string, RebuttalIssue[]>();
  for (const issue of issues) groups.set(issue.reviewer, [...(groups.get(issue.reviewer) ?? []), issue]);
  return [...groups];
}

export function buildResponseLetterMarkdown(opening: string, issues: RebuttalIssue[]): string {
  const lines = ["# Point-by-Point Response to Reviewers", ""];
  if (opening) lines.push(opening, "");
  for (const [reviewer, own] of byReviewer(issues)) {
    lines.push("---", "", `## ${reviewer}`, "");
    for (const issue of own) {
      lines.push(`### ${issue.id}: ${issue.summary}`, "");
      if (issue.originalQuote) lines.push(...issue.originalQuote.split("\n").map((line) => `> ${line}`), "");
      lines.push(`**Response:** ${issue.draftedResponse}`, "");
      if (issue.manuscriptAction) lines.push(`**Revision in Manuscript:** ${issue.manuscriptAction}`, "");
      if (issue.beforeExcerpt || issue.afterExcerpt) {
        lines.push("**Manuscript Excerpt:**");
        if (issue.beforeExcerpt) lines.push(`- *Before:* ${issue.beforeExcerpt}`);
        if (issue.afterExcerpt) lines.push(`- *After:* ${issue.afterExcerpt}`);
        lines.push("");
      }
      if (issue.supportingCitations.length)
        lines.push(`**Supporting References:** ${issue.supportingCitations.join("; ")}`, "");
    }
  }
  return `${lines.join("\n").trimEnd()}\n`;
}

const LATEX_SPECIALS: Record<string, string> = {
  "\\": "\\textbackslash{}",
  "&": "\\&",
  "%": "\\%",
  $: "\\$",
  "#": "\\#",
  _: "\\_",
  "{": "\\{",
  "}": "\\}",
  "~": "\\textasciitilde{}",
  "^": "\\textasciicircum{}",
  // A bracket right after a line break would be read as the break's optional length, as in "\\[INSERT ...]".
  "[": "{[}",
  "]": "{]}",
};

/** Text for LaTeX: specials escaped, paragraphs kept, and line breaks inside a paragraph as forced breaks. */
export function escapeLatex(text: string): string {
  return text
    .replace(/[\\&%$#_{}~^[\]]/g, (character) => LATEX_SPECIALS[character]!)
    .split(/\n\s*\n/)
    .map((paragraph) => paragraph.split("\n").join("\\\\\n"))
    .join("\n\n");
}

const HAS_CJK = /[\u3400-\u9fff\uf900-\ufaff\u3000-\u303f\uff00-\uffef]/;

function issueItem(issue: RebuttalIssue): string[] {
  const lines = [
    `  \\item \\textbf{${escapeLatex(`[${issue.id}`)} $\\cdot$ ${escapeLatex(`${issue.severity.toUpperCase()}] ${issue.summary}`)}}`,
  ];
  if (issue.originalQuote)
    lines.push("", `  \\textit{Reviewer Comment:} \\textit{\`\`${escapeLatex(issue.originalQuote)}''}`);
  lines.push("", `  \\textbf{Response:} ${escapeLatex(issue.draftedResponse)}`);
  if (issue.manuscriptAction) lines.push("", `  \\textbf{Revision Action:} ${escapeLatex(issue.manuscriptAction)}`);
  if (issue.beforeExcerpt || issue.afterExcerpt) {
    const before = `\\textcolor{gray}{[Before] ${escapeLatex(issue.beforeExcerpt)}}`;
    const after = `\\textcolor{blue}{[After] ${escapeLatex(issue.afterExcerpt)}}`;
    lines.push("", `  \\textbf{Manuscript Excerpt:} ${before} $\\rightarrow$ ${after}`);
  }
  if (issue.supportingCitations.length)
    lines.push("", `  \\textbf{References:} ${escapeLatex(issue.supportingCitations.join("; "))}`);
  return lines;
}

export function buildResponseLetterLatex(opening: string, issues: RebuttalIssue[]): string {
  const everything = [
    opening,
    ...issues.flatMap((issue) => Object.values(issue).filter((value) => typeof value === "string")),
  ];
  const cjk = everything.some((value) => HAS_CJK.test(value as string));
  const lines = cjk
    ? ["% Compile with XeLaTeX or LuaLaTeX for Chinese support", "\\documentclass[11pt]{article}", "\\usepackage{ctex}"]
    : [
        "% Compile with pdfLaTeX / XeLaTeX",
        "\\documentclass[11pt]{article}",
        "\\usepackage[utf8]{inputenc}",
        "\\usepackage[T1]{fontenc}",
      ];
  lines.push(
    "\\usepackage[margin=1in]{geometry}",
    "\\usepackage{enumitem}",
    "\\usepackage{xcolor}",
    "",
    "\\title{Point-by-Point Response to Reviewers}",
    "\\date{}",
    "",
    "\\begin{document}",
    "\\maketitle",
    "",
    "\\section*{Opening Statement}",
    escapeLatex(opening),
  );
  for (const [reviewer, own] of byReviewer(issues)) {
    lines.push("", `\\section*{${escapeLatex(reviewer)}}`, "\\begin{itemize}[leftmargin=*]");
    for (const issue of own) lines.push(...issueItem(issue), "");
    lines.push("\\end{itemize}");
  }
  lines.push("", "\\end{document}", "");
  return lines.join("\n");
}
