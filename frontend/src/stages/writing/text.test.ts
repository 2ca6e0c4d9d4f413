// The stage's rules about LaTeX text: engines, formatting, edits, citations and preambles.

import { expect, test } from "vitest";
import type { DetectedCompilers, TexEngine } from "@/native/latex";
import { withCitation } from "./assistant/bibliography";
import { assistantPath, replaceOnce, withoutEdit } from "./assistant/edits";
import { formatFile } from "./editor/format";
import { chooseEngine, compileTarget, ENGINES } from "./session/engine";
import { withPreambleFrom } from "./templates/adapt";

const tex = String.raw;
const having = (engines: TexEngine[]) =>
  Object.fromEntries(ENGINES.map((name) => [name, { available: engines.includes(name) }])) as DetectedCompilers;

test.each<[string, TexEngine[] | null, TexEngine]>([
  [tex`Plain % 中文 \usepackage{ctex}`, ENGINES, "pdflatex"],
  [tex`A break \\% 中文`, ENGINES, "pdflatex"],
  [tex`5\% 的样本`, ENGINES, "xelatex"],
  [tex`\documentclass[11pt]{ctexart}`, null, "xelatex"],
  [tex`\usepackage[no-math]{amsmath, fontspec}`, ["pdflatex", "lualatex"], "lualatex"],
  [tex`\usepackage{xeCJK}`, ["tectonic", "lualatex"], "tectonic"],
  ["Plain", ["xelatex"], "xelatex"],
  ["Plain", [], "pdflatex"],
])("the engine for %s with %s is %s", (source, installed, engine) => {
  expect(chooseEngine(source, installed && having(installed))).toBe(engine);
});

test.each([
  ["formatted-0123456789ab/paper/main.tex", "formatted-0123456789ab", "paper/main.tex", ["-no-shell-escape"]],
  ["template-revtex-aps-0123456789/a.tex", "template-revtex-aps-0123456789", "a.tex", ["-no-shell-escape"]],
  ["formatted-draft/main.tex", "", "formatted-draft/main.tex", []],
])("%s compiles in its place", (manuscript, folder, mainFile, args) => {
  expect(compileTarget(manuscript)).toEqual({ folder, mainFile, args });
});

test("formatting indents by nesting and leaves literal text and control spaces alone", () => {
  const lines: [given: string, formatted: string][] = [
    [tex`\begin{document}`, tex`\begin{document}`],
    [tex`   \begin{itemize}  `, tex`\begin{itemize}`],
    [tex`\item \{ \verb|{| \url{a%20b} % \end{itemize}`, tex`  \item \{ \verb|{| \url{a%20b} % \end{itemize}`],
    [tex`\item 中\ `, tex`  \item 中\ `],
    [tex`\begin{verbatim}`, tex`  \begin{verbatim}`],
    ["     kept {  ", "     kept {  "],
    [tex`\end{verbatim}`, tex`\end{verbatim}`],
    [tex`  \end{itemize}`, tex`\end{itemize}`],
  ];
  const text = (column: 0 | 1) => lines.map((line) => line[column]).join("\r\n");
  const indentation = { tabSize: 2, insertSpaces: true };
  expect(formatFile("a.tex", text(0), indentation)).toBe(text(1));
  expect(formatFile("a.py", text(0), indentation)).toBe(text(0));
});

test("an edit names one place, and is taken as it is written", () => {
  expect(replaceOnce("a\r\nb\r\nc", "a\nb", "$$x$&$$\ny")).toBe("$$x$&$$\r\ny\r\nc");
  expect(() => replaceOnce("a a", "a", "b")).toThrow("2 次");
  expect(() => replaceOnce("a", "", "b")).toThrow("找不到");
});

test.each(["../other/main.tex", "/etc/passwd", "a/../../b", ".git/config", "paper/.latexmkrc", "latexmkrc"])(
  "the assistant is refused %s",
  (path) => expect(() => assistantPath(path)).toThrow(),
);

test("undoing an edit keeps later typing elsewhere, and gives up on typing inside it", () => {
  const edit = { before: "a\nold\nc\nd\n", after: "a\nnew\nc\nd\n" };
  expect(withoutEdit("top\na\nnew\nc\nd!\n", edit)).toBe("top\na\nold\nc\nd!\n");
  expect(withoutEdit("a\nnewer\nc\nd\n", edit)).toBeNull();
});

test("a citation reuses the paper's entry and never takes another's key", () => {
  const bib = "@article{li2020,\n  title = {{Graph}\n  Nets}, doi = {10.1/a}\n}\n";
  expect(withCitation(bib, { title: "graph nets", doi: null, bibtex: "@misc{x,}" })).toEqual({ bib, key: "li2020" });
  expect(
    withCitation(bib, { title: "Trees", doi: "10.1/b", bibtex: "@article{li2020,\n  title = {Trees}\n}" }),
  ).toEqual({
    bib: `${bib}\n@article{li2020-2,\n  title = {Trees}\n}\n`,
    key: "li2020-2",
  });
});

test("adapting takes only the preamble from the agent", () => {
  const manuscript = "\\documentclass{article}\n% \\begin{document}\n\\begin{document}\nMine.\n\\end{document}\n";
  const answer = "Here:\n```latex\n\\documentclass{book}\n\\begin{document}\nIts own.\n```\nDone.";
  expect(withPreambleFrom(answer, manuscript)).toBe(
    "\\documentclass{book}\n\n\\begin{document}\nMine.\n\\end{document}\n",
  );
  expect(() => withPreambleFrom("I cannot.", manuscript)).toThrow();
});
