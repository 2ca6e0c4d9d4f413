// The editor's document model: exactly the node, attribute and mark names that the core's Word import writes and its
// export reads, so that the tree goes to and fro without translation. Tracked changes are marks that carry their
// author and date; formulas are atoms that keep their OMML and are drawn by the math typesetter.

import { Extension, Mark, mergeAttributes, Node, type AnyExtension } from "@tiptap/core";
import { Image } from "@tiptap/extension-image";
import { Table, TableCell, TableHeader, TableRow } from "@tiptap/extension-table";
import { StarterKit } from "@tiptap/starter-kit";
import { mathNodeView } from "./math";

/** An attribute held in the tree as it is and shown on the element as a data attribute. */
const dataAttribute = (name: string, fallback: unknown = null) => ({
  default: fallback,
  parseHTML: (element: HTMLElement) => element.dataset[name] ?? fallback,
  renderHTML: (attrs: Record<string, unknown>) =>
    attrs[name] == null ? {} : { [`data-${name}`]: String(attrs[name]) },
});

const styled = (name: string, style: (value: never) => string) => ({
  default: null,
  renderHTML: (attrs: Record<string, unknown>) => (attrs[name] == null ? {} : { style: style(attrs[name] as never) }),
});

/** What paragraphs and headings carry besides their text. */
const BlockLayout = Extension.create({
  name: "blockLayout",
  addGlobalAttributes: () => [
    {
      types: ["paragraph", "heading"],
      attributes: {
        textAlign: styled("textAlign", (value: string) => `text-align: ${value}`),
        pageBreakBefore: { ...dataAttribute("pageBreakBefore"), default: null },
      },
    },
    {
      types: ["paragraph"],
      attributes: {
        blockRole: dataAttribute("blockRole"),
        firstLineIndentChars: styled("firstLineIndentChars", (chars: number) => `text-indent: ${chars}em`),
        lineSpacing: styled("lineSpacing", (multiple: number) => `line-height: ${1.5 * multiple}`),
      },
    },
  ],
});

const revisionAttributes = () => ({
  revId: { default: null },
  author: { default: null },
  date: { default: null },
});

const revisionTitle = (verb: string, attrs: Record<string, unknown>) =>
  [attrs.author ?? "修订者", verb, typeof attrs.date === "string" ? attrs.date.slice(0, 16).replace("T", " ") : ""]
    .filter(Boolean)
    .join(" ");

export const TrackInsert = Mark.create({
  name: "trackInsert",
  inclusive: false,
  excludes: "trackDelete link",
  addAttributes: revisionAttributes,
  parseHTML: () => [{ tag: "ins" }],
  renderHTML: ({ HTMLAttributes, mark }) => [
    "ins",
    mergeAttributes({ class: "word-ins", title: revisionTitle("插入", mark.attrs) }, HTMLAttributes),
    0,
  ],
});

export const TrackDelete = Mark.create({
  name: "trackDelete",
  inclusive: false,
  excludes: "trackInsert link",
  addAttributes: revisionAttributes,
  parseHTML: () => [{ tag: "del" }],
  renderHTML: ({ HTMLAttributes, mark }) => [
    "del",
    mergeAttributes({ class: "word-del", title: revisionTitle("删除", mark.attrs) }, HTMLAttributes),
    0,
  ],
});

/** An explicit page break: what follows starts on a new page. */
const PageBreak = Node.create({
  name: "pageBreak",
  group: "block",
  atom: true,
  selectable: true,
  parseHTML: () => [{ tag: "div[data-page-break]" }],
  renderHTML: () => ["div", { "data-page-break": "", class: "word-page-break", contenteditable: "false" }],
});

const mathAttributes = () => ({ latex: { default: "" }, rawOmml: { default: null } });

const MathInline = Node.create({
  name: "mathInline",
  group: "inline",
  inline: true,
  atom: true,
  addAttributes: () => ({ ...mathAttributes(), display: { default: null } }),
  parseHTML: () => [{ tag: "span[data-math-inline]" }],
  renderHTML: () => ["span", { "data-math-inline": "" }],
  addNodeView: () => mathNodeView(false),
});

const MathBlock = Node.create({
  name: "mathBlock",
  group: "block",
  atom: true,
  addAttributes: mathAttributes,
  parseHTML: () => [{ tag: "div[data-math-block]" }],
  renderHTML: () => ["div", { "data-math-block": "" }],
  addNodeView: () => mathNodeView(true),
});

const WordTable = Table.extend({
  addAttributes: () => ({
    threeLine: { default: false, renderHTML: (attrs) => (attrs.threeLine ? { "data-three-line": "" } : {}) },
    repeatHeader: { default: false },
    cantSplit: { default: false },
  }),
}).configure({ resizable: false });

const WordImage = Image.extend({
  addAttributes: () => ({ src: { default: null }, alt: { default: null } }),
}).configure({ inline: true, allowBase64: true });

export const wordExtensions = (extra: AnyExtension[] = []): AnyExtension[] => [
  StarterKit.configure({
    heading: { levels: [1, 2, 3, 4] },
    codeBlock: false,
    trailingNode: false,
    link: { openOnClick: false },
  }),
  BlockLayout,
  TrackInsert,
  TrackDelete,
  PageBreak,
  MathInline,
  MathBlock,
  WordTable,
  TableRow,
  TableHeader,
  TableCell,
  WordImage,
  ...extra,
];
