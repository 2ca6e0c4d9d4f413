// Formatting that cannot change what TeX makes of a file: it sets indentation and drops trailing blanks. Every line
// stays on its line, so findings and SyncTeX positions hold.

import { fileKind } from "@/files/tree";
import { withoutComments } from "../session/engine";

export interface Indentation {
  tabSize: number;
  insertSpaces: boolean;
}

const LITERAL_START = /\\begin\{((?:[vV]erbatim|lstlisting|minted|alltt|comment|filecontents)\*?)\}/;
const NESTING = /\\(?:begin|end)\{(?!document\})[^}]*\}|\\.|[{}]/g;
const STARTS_BY_CLOSING = /^(\\end\{(?!document\})|\\\]|\})/;

function nestingChange(line: string): number {
  const tokens = withoutComments(line.replace(/\\verb\*?([^a-zA-Z\s]).*?\1|\\url\{[^}]*\}/g, "")).match(NESTING) ?? [];
  const count = (pattern: RegExp) => tokens.filter((token) => pattern.test(token)).length;
  return count(/^(\\begin|\\\[|\{)/) - count(/^(\\end|\\\]|\})/);
}

/** A blank after a backslash is a command, and other kinds of white space are text. */
const withoutOuterBlanks = (line: string) => line.replace(/^[ \t]+|(?<![\\ \t])[ \t]+$/g, "");

export function formatLines(lines: readonly string[], { tabSize, insertSpaces }: Indentation): string[] {
  const unit = insertSpaces ? " ".repeat(tabSize) : "\t";
  let depth = 0;
  let literal: string | undefined;
  return lines.map((line) => {
    if (literal) {
      if (line.includes(`\\end{${literal}}`)) literal = undefined;
      return line;
    }
    const content = withoutOuterBlanks(line);
    const indent = unit.repeat(Math.max(0, depth - Number(STARTS_BY_CLOSING.test(content))));
    const opened = LITERAL_START.exec(withoutComments(content))?.[1];
    if (opened && !content.includes(`\\end{${opened}}`)) literal = opened;
    else depth = Math.max(0, depth + nestingChange(content));
    return content && indent + content;
  });
}

/** Any file but LaTeX and BibTeX comes back as it is. */
export function formatFile(path: string, text: string, indentation: Indentation): string {
  if (!["tex", "bib"].includes(fileKind(path))) return text;
  return formatLines(text.split(/\r?\n/), indentation).join(text.includes("\r\n") ? "\r\n" : "\n");
}
