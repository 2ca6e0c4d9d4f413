// Grammars for LaTeX and BibTeX, which Monaco lacks. The token names are coloured in theme.ts.

import type { languages } from "monaco-editor/editor";

interface Language {
  id: string;
  extensions: string[];
  configuration: languages.LanguageConfiguration;
  grammar: languages.IMonarchLanguage;
}

const pairs = (...texts: string[]) => texts.map((text) => ({ open: text[0]!, close: text[1]! }));

const latex: Language = {
  id: "latex",
  extensions: [".tex", ".ltx", ".sty", ".cls", ".dtx", ".tikz", ".bbl"],
  configuration: {
    comments: { lineComment: "%" },
    brackets: [
      ["{", "}"],
      ["[", "]"],
    ],
    // Half-open intervals and escaped braces are no mistakes, so brackets are not coloured by depth.
    colorizedBracketPairs: [],
    autoClosingPairs: pairs("{}", "[]", "()", "$$"),
    surroundingPairs: pairs("{}", "[]", "()", "$$"),
    autoCloseBefore: ";:.,=}])$ \n\t，。；",
    wordPattern: /\\[a-zA-Z@]+|[\p{L}\p{N}]+/u,
    folding: { markers: { start: /^\s*\\begin\{/, end: /^\s*\\end\{/ } },
    indentationRules: {
      increaseIndentPattern: /^[^%]*\\begin\{(?!document)[^}]*\}(?!.*\\end\{)/,
      decreaseIndentPattern: /^\s*\\end\{(?!document)/,
    },
  },
  grammar: {
    command: /\\(?:[a-zA-Z@]+\*?|.)/,
    heading: /\\(?:part|chapter|(?:sub){0,2}section|(?:sub)?paragraph|title|frametitle)\*?/,
    reference:
      /\\(?:[a-zA-Z]*cite[a-z]*|[a-zA-Z]*ref|label|input|include|includegraphics|usepackage|RequirePackage|documentclass|bibliography(?:style)?|addbibresource|url)\*?/,
    mathsEnvironment: /(?:equation|align|alignat|flalign|gather|multline|eqnarray|displaymath|math)\*?/,
    literalEnvironment: /(?:[vV]erbatim|lstlisting|minted|comment)\*?/,
    tokenizer: {
      root: [
        [/%.*$/, "comment"],
        [
          /(\\begin)(\{)(@mathsEnvironment)(\})/,
          ["keyword.structure", "delimiter", "type", { token: "delimiter", next: "@displayMaths" }],
        ],
        [
          /(\\begin)(\{)(@literalEnvironment)(\})/,
          ["keyword.structure", "delimiter", "type", { token: "delimiter", next: "@literal" }],
        ],
        { include: "@environment" },
        [/(@heading)(\{)([^{}\\$%]*)/, ["keyword.structure", "delimiter", "heading"]],
        { include: "@reference" },
        [/\\verb\*?([^a-zA-Z\s]).*?\1/, "string"],
        [/\$\$|\\\[/, "string", "@displayMaths"],
        [/\$|\\\(/, "string", "@inlineMaths"],
        [/@command/, "keyword"],
        [/[{}[\]]/, "delimiter"],
        [/[&~]|#\d/, "operator"],
        [/[^\\%${}[\]&~#]+/, ""],
      ],
      environment: [[/(\\(?:begin|end))(\{)([^}]*)(\})/, ["keyword.structure", "delimiter", "type", "delimiter"]]],
      reference: [[/(@reference)((?:\[[^\]]*\])*\{)([^{}]*)(\})/, ["keyword", "delimiter", "constant", "delimiter"]]],
      // An unclosed dollar sign ends at the next blank line, as it does for TeX.
      inlineMaths: [[/\$|\\\)/, "string", "@pop"], [/^\s*$/, "", "@pop"], { include: "@maths" }],
      displayMaths: [
        [/\$\$|\\\]/, "string", "@pop"],
        [/\\end\{@mathsEnvironment\}/, "@rematch", "@pop"],
        { include: "@maths" },
      ],
      maths: [
        [/%.*$/, "comment"],
        { include: "@environment" },
        { include: "@reference" },
        [/@command/, "string.maths.command"],
        [/[&^_]/, "operator"],
        [/./, "string"],
      ],
      literal: [
        [/\\end\{@literalEnvironment\}/, "@rematch", "@pop"],
        [/[^\\]+|\\/, "string"],
      ],
    },
  },
};

const bibtex: Language = {
  id: "bibtex",
  extensions: [".bib"],
  configuration: {
    comments: { lineComment: "%" },
    brackets: [["{", "}"]],
    colorizedBracketPairs: [],
    autoClosingPairs: pairs("{}", '""'),
    surroundingPairs: pairs("{}", '""'),
  },
  grammar: {
    tokenizer: {
      root: [
        [/([@]\w+)(\s*[{(]\s*)([^\s,={}]+(?=\s*,))/, ["keyword.structure", "delimiter", "constant"]],
        [/([@]\w+)(\s*[{(])/, ["keyword.structure", "delimiter"]],
        [/%.*$/, "comment"],
        [/[\w-]+(?=\s*=)/, "attribute.name"],
        [/\{/, "delimiter", "@value"],
        [/"(?:[^"\\]|\\.)*"/, "string"],
        [/\d+\b/, "number"],
        [/[=,#})]/, "delimiter"],
        [/\w+/, ""],
      ],
      value: [
        // A new entry at the start of a line ends a value whose brace was left open.
        [/^[@]\w+\s*\{/, "@rematch", "@popall"],
        [/\\(?:[a-zA-Z]+|.)/, "keyword"],
        [/\{/, "delimiter", "@push"],
        [/\}/, "delimiter", "@pop"],
        [/[^\\{}]+/, "string"],
      ],
    },
  },
};

export const LANGUAGES = [latex, bibtex];
