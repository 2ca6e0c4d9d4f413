// The page's own reading of a .docx into the editor's tree, for when the core's import gives up on a file. It reads
// the main document only: paragraphs and headings with their character formats, tracked insertions and deletions,
// tables, pictures, formulas (their OMML kept, their text as a rough formula) and page breaks. Headers, footers,
// notes and comments stay in the package, which the in-place save still writes into.

import type { JSONContent } from "@tiptap/core";
import { strFromU8, unzipSync, type Unzipped } from "fflate";

interface XmlElement {
  name: string;
  attrs: Record<string, string>;
  children: XmlChild[];
  /** Where the element starts and ends in the source text. */
  start: number;
  end: number;
}
type XmlChild = XmlElement | string;

const ENTITIES: Record<string, string> = { amp: "&", lt: "<", gt: ">", quot: '"', apos: "'" };

const decode = (text: string) =>
  text.replace(/&(#x[0-9a-f]+|#\d+|\w+);/gi, (whole, name: string) => {
    if (name[0] !== "#") return ENTITIES[name] ?? whole;
    const code = name[1] === "x" || name[1] === "X" ? parseInt(name.slice(2), 16) : parseInt(name.slice(1), 10);
    return Number.isFinite(code) && code <= 0x10ffff ? String.fromCodePoint(code) : whole;
  });

const TOKEN =
  /<!--[\s\S]*?-->|<\?[\s\S]*?\?>|<!\[CDATA\[([\s\S]*?)\]\]>|<!DOCTYPE[^>]*>|<(\/?)([^\s/>]+)((?:[^>"']|"[^"]*"|'[^']*')*?)(\/?)>/g;
const ATTRIBUTE = /([^\s=]+)\s*=\s*(?:"([^"]*)"|'([^']*)')/g;

/** A small reader for the XML of a package part: elements, attributes and text, nothing from a DTD. */
export function parseXml(source: string): XmlElement {
  const root: XmlElement = { name: "#root", attrs: {}, children: [], start: 0, end: source.length };
  const open = [root];
  let last = 0;
  for (const match of source.matchAll(TOKEN)) {
    const top = open.at(-1)!;
    if (match.index > last) top.children.push(decode(source.slice(last, match.index)));
    last = match.index + match[0].length;
    if (match[1] !== undefined) top.children.push(match[1]);
    if (!match[3]) continue;
    if (match[2]) {
      const closed = open.length > 1 ? open.pop()! : top;
      closed.end = last;
      continue;
    }
    const attrs: Record<string, string> = {};
    for (const [, name, double, single] of match[4]!.matchAll(ATTRIBUTE)) attrs[name!] = decode(double ?? single ?? "");
    const element: XmlElement = { name: match[3], attrs, children: [], start: match.index, end: last };
    top.children.push(element);
    if (!match[5]) open.push(element);
  }
  return root;
}

const local = (name: string) => name.slice(name.indexOf(":") + 1);
const elements = (element: XmlElement) =>
  element.children.filter((child): child is XmlElement => typeof child !== "string");
const child = (element: XmlElement, name: string) => elements(element).find((each) => local(each.name) === name);
const attr = (element: XmlElement | undefined, name: string) =>
  element && (element.attrs[`w:${name}`] ?? element.attrs[name]);

function* descendants(element: XmlElement, name: string): Generator<XmlElement> {
  for (const each of elements(element)) {
    if (local(each.name) === name) yield each;
    else yield* descendants(each, name);
  }
}

const textOf = (element: XmlElement): string =>
  element.children.map((each) => (typeof each === "string" ? each : textOf(each))).join("");

interface Context {
  files: Unzipped;
  source: string;
  /** Relationship id to target under word/. */
  targets: Map<string, string>;
  /** Style id to heading level, 0 for the title. */
  headings: Map<string, number>;
}

type Mark = NonNullable<JSONContent["marks"]>[number];

/** The editor schema's order of marks, which a text node's marks must follow. */
const MARK_ORDER = ["bold", "italic", "strike", "underline", "trackInsert", "trackDelete"];
const inOrder = (marks: Mark[]) =>
  [...marks].sort((a, b) => MARK_ORDER.indexOf(a.type ?? "") - MARK_ORDER.indexOf(b.type ?? ""));

/** A deletion inside an insertion (or the other way round) is the later revision; the text carries that one alone. */
const withRevision = (around: Mark[], mark: Mark) => [
  ...around.filter(({ type }) => type !== "trackInsert" && type !== "trackDelete"),
  mark,
];

/** The character formats a run's properties switch on; a toggle that reads "0" or "false" is off. */
function runMarks(properties: XmlElement | undefined): Mark[] {
  if (!properties) return [];
  const on = (name: string) => {
    const found = child(properties, name);
    const value = attr(found, "val");
    return !!found && value !== "0" && value !== "false" && value !== "none";
  };
  const marks: Mark[] = [];
  if (on("b")) marks.push({ type: "bold" });
  if (on("i")) marks.push({ type: "italic" });
  if (on("u")) marks.push({ type: "underline" });
  if (on("strike")) marks.push({ type: "strike" });
  return marks;
}

const revision = (type: "trackInsert" | "trackDelete", element: XmlElement): Mark => ({
  type,
  attrs: {
    revId: attr(element, "id") ?? null,
    author: attr(element, "author") ?? null,
    date: attr(element, "date") ?? null,
  },
});

const MIME: Record<string, string> = {
  png: "image/png",
  jpg: "image/jpeg",
  jpeg: "image/jpeg",
  gif: "image/gif",
  bmp: "image/bmp",
};

function base64Of(bytes: Uint8Array) {
  let binary = "";
  for (let at = 0; at < bytes.length; at += 0x8000) binary += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
  return btoa(binary);
}

function picture(drawing: XmlElement, context: Context): JSONContent | null {
  const blip = descendants(drawing, "blip").next().value;
  const target = blip && context.targets.get(blip.attrs["r:embed"] ?? "");
  const bytes = target && context.files[`word/${target}`];
  const mime = target && MIME[target.slice(target.lastIndexOf(".") + 1).toLowerCase()];
  if (!bytes || !mime) return null;
  const description = descendants(drawing, "docPr").next().value?.attrs.descr ?? null;
  return { type: "image", attrs: { src: `data:${mime};base64,${base64Of(bytes)}`, alt: description || null } };
}

const formula = (type: "mathInline" | "mathBlock", element: XmlElement, context: Context): JSONContent => ({
  type,
  attrs: {
    latex: [...descendants(element, "t")].map(textOf).join(""),
    rawOmml: context.source.slice(element.start, element.end),
  },
});

/** The inline content of a run container (paragraph, insertion, deletion, link), with the marks around it. */
function inline(container: XmlElement, context: Context, around: Mark[] = []): JSONContent[] {
  const content: JSONContent[] = [];
  for (const each of chosen(container)) {
    const name = local(each.name);
    if (name === "ins") content.push(...inline(each, context, withRevision(around, revision("trackInsert", each))));
    else if (name === "del")
      content.push(...inline(each, context, withRevision(around, revision("trackDelete", each))));
    else if (name === "hyperlink" || name === "smartTag" || name === "sdtContent" || name === "fldSimple") {
      content.push(...inline(each, context, around));
    } else if (name === "sdt") content.push(...inline(child(each, "sdtContent") ?? each, context, around));
    else if (name === "oMath") content.push(formula("mathInline", each, context));
    else if (name === "r") content.push(...runContent(each, context, around));
  }
  return content;
}

function runContent(run: XmlElement, context: Context, around: Mark[]): JSONContent[] {
  const marks = inOrder([...runMarks(child(run, "rPr")), ...around]);
  const content: JSONContent[] = [];
  for (const each of chosen(run)) {
    const name = local(each.name);
    if (name === "t" || name === "delText") {
      const text = textOf(each);
      if (text) content.push({ type: "text", text, ...(marks.length ? { marks } : {}) });
    } else if (name === "tab") content.push({ type: "text", text: "\t", ...(marks.length ? { marks } : {}) });
    else if (name === "br" && attr(each, "type") !== "page") content.push({ type: "hardBreak" });
    else if (name === "drawing" || name === "pict") {
      const image = picture(each, context);
      if (image) content.push(image);
    }
  }
  return content;
}

const ALIGNMENTS: Record<string, string> = { center: "center", right: "right", end: "right", both: "justify" };

/** Where a file written for several versions of Word says the same thing twice, the first choice is read. */
function* chosen(element: XmlElement): Generator<XmlElement> {
  for (const each of elements(element)) {
    if (local(each.name) !== "AlternateContent") yield each;
    else {
      const choice = elements(each)[0];
      if (choice) yield* chosen(choice);
    }
  }
}

/** The paragraphs of the text boxes anchored in `element`, each box read once. */
function textBoxes(element: XmlElement, context: Context): JSONContent[] {
  return [...chosen(element)].flatMap((each) =>
    local(each.name) === "txbxContent" ? body(each, context) : textBoxes(each, context),
  );
}

/**
 * One paragraph of the document as blocks: itself (a paragraph that holds only a page break is the break alone), the
 * page break it ends with, and the paragraphs of its text boxes.
 */
function paragraph(element: XmlElement, context: Context): JSONContent[] {
  const properties = child(element, "pPr");
  const level = context.headings.get(attr(child(properties ?? element, "pStyle"), "val") ?? "");
  const breaks = [...descendants(element, "br")].some((each) => attr(each, "type") === "page");
  const display = child(element, "oMathPara");
  const blocks: JSONContent[] = [];
  if (display) blocks.push(formula("mathBlock", child(display, "oMath") ?? display, context));
  const content = inline(element, context);
  const align = ALIGNMENTS[attr(child(properties ?? element, "jc"), "val") ?? ""];
  const attrs = align ? { textAlign: align } : undefined;
  if (level === 0) blocks.push({ type: "paragraph", attrs: { ...attrs, blockRole: "docTitle" }, content });
  else if (level !== undefined) blocks.push({ type: "heading", attrs: { ...attrs, level }, content });
  else if (content.length || (!display && !breaks))
    blocks.push({ type: "paragraph", ...(attrs ? { attrs } : {}), content });
  if (breaks) blocks.push({ type: "pageBreak" });
  return [...blocks, ...textBoxes(element, context)];
}

function table(element: XmlElement, context: Context): JSONContent {
  const rows = elements(element).filter((each) => local(each.name) === "tr");
  return {
    type: "table",
    attrs: { threeLine: false, repeatHeader: false, cantSplit: false },
    content: rows.map((row) => ({
      type: "tableRow",
      content: elements(row)
        .filter((each) => local(each.name) === "tc")
        .map((cell) => {
          const span = Number(attr(child(child(cell, "tcPr") ?? cell, "gridSpan"), "val") ?? 1);
          const blocks = body(cell, context);
          return {
            type: "tableCell",
            attrs: span > 1 ? { colspan: span } : undefined,
            content: blocks.length ? blocks : [{ type: "paragraph" }],
          };
        }),
    })),
  };
}

function body(container: XmlElement, context: Context): JSONContent[] {
  return elements(container).flatMap((each) => {
    const name = local(each.name);
    if (name === "p") return paragraph(each, context);
    if (name === "tbl") return [table(each, context)];
    if (name === "sdt") return body(child(each, "sdtContent") ?? each, context);
    return [];
  });
}

function headingStyles(styles: string | undefined): Map<string, number> {
  const headings = new Map<string, number>([["Title", 0]]);
  for (let level = 1; level <= 9; level += 1) headings.set(`Heading${level}`, Math.min(level, 4));
  if (!styles) return headings;
  for (const style of descendants(parseXml(styles), "style")) {
    const name = attr(child(style, "name"), "val")?.toLowerCase() ?? "";
    const id = attr(style, "styleId");
    const level = /^heading\s*([1-9])$/.exec(name)?.[1];
    if (id && level) headings.set(id, Math.min(Number(level), 4));
    else if (id && name === "title") headings.set(id, 0);
  }
  return headings;
}

function relationships(text: string | undefined): Map<string, string> {
  const targets = new Map<string, string>();
  if (!text) return targets;
  for (const relationship of descendants(parseXml(text), "Relationship")) {
    const { Id: id, Target: target, TargetMode: mode } = relationship.attrs;
    if (id && target && mode !== "External") targets.set(id, target.replace(/^\/?word\//, "").replace(/^\.\//, ""));
  }
  return targets;
}

/** The editor's tree of a .docx, and its title: the first title or heading. */
export function readDocx(bytes: Uint8Array): { doc: JSONContent; title: string } {
  const files = unzipSync(bytes);
  const part = (name: string) => (files[name] ? strFromU8(files[name]) : undefined);
  const source = part("word/document.xml");
  if (!source) throw new Error("文件中没有 word/document.xml，不是 Word 文档");
  const context: Context = {
    files,
    source,
    targets: relationships(part("word/_rels/document.xml.rels")),
    headings: headingStyles(part("word/styles.xml")),
  };
  const documentBody = descendants(parseXml(source), "body").next().value;
  const blocks = documentBody ? body(documentBody, context) : [];
  const titled = blocks.find((block) => block.type === "heading" || block.attrs?.blockRole === "docTitle");
  const title = (titled?.content ?? []).map((node) => node.text ?? "").join("");
  return { doc: { type: "doc", content: blocks.length ? blocks : [{ type: "paragraph" }] }, title };
}
