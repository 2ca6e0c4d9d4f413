// Formulas. A Word equation arrives as its OMML; it is drawn by turning the common OMML structures into TeX for the
// math typesetter. The OMML itself is never changed here, so the save writes the equation back as it was.

import type { NodeViewRendererProps } from "@tiptap/core";
import katex from "katex";

const NARY_SYMBOLS: Record<string, string> = {
  "∑": "\\sum",
  "∏": "\\prod",
  "∫": "\\int",
  "∬": "\\iint",
  "∮": "\\oint",
};

function childrenNamed(element: Element, name: string): Element[] {
  return [...element.children].filter((child) => child.localName === name);
}

const child = (element: Element, name: string) => childrenNamed(element, name)[0];

/** The TeX of an OMML argument element (`m:e`, `m:num`, ...) and of everything in it. */
function texOfChildren(element: Element | undefined): string {
  if (!element) return "";
  return [...element.children].map(texOf).join("");
}

const group = (tex: string) => `{${tex}}`;

function delimiter(element: Element) {
  const properties = child(element, "dPr");
  const value = (name: string, fallback: string) =>
    (properties && child(properties, name)?.getAttribute("m:val")) ?? fallback;
  const escape = (symbol: string) => (symbol === "{" || symbol === "}" ? `\\${symbol}` : symbol || ".");
  const inner = childrenNamed(element, "e").map(texOfChildren).join(",");
  return `\\left${escape(value("begChr", "("))}${inner}\\right${escape(value("endChr", ")"))}`;
}

function nary(element: Element) {
  const properties = child(element, "naryPr");
  const symbol = (properties && child(properties, "chr")?.getAttribute("m:val")) ?? "∫";
  const lower = texOfChildren(child(element, "sub"));
  const upper = texOfChildren(child(element, "sup"));
  return `${NARY_SYMBOLS[symbol] ?? symbol}${lower && `_${group(lower)}`}${upper && `^${group(upper)}`}${texOfChildren(child(element, "e"))}`;
}

function texOf(element: Element): string {
  const argument = (name: string) => group(texOfChildren(child(element, name)));
  switch (element.localName) {
    case "r":
      return childrenNamed(element, "t")
        .map((text) => text.textContent ?? "")
        .join("");
    case "f":
      return `\\frac${argument("num")}${argument("den")}`;
    case "sSup":
      return `${argument("e")}^${argument("sup")}`;
    case "sSub":
      return `${argument("e")}_${argument("sub")}`;
    case "sSubSup":
      return `${argument("e")}_${argument("sub")}^${argument("sup")}`;
    case "rad": {
      const degree = texOfChildren(child(element, "deg"));
      return `\\sqrt${degree ? `[${degree}]` : ""}${argument("e")}`;
    }
    case "d":
      return delimiter(element);
    case "nary":
      return nary(element);
    case "func":
      return `\\operatorname${argument("fName")}${argument("e")}`;
    case "bar":
      return `\\overline${argument("e")}`;
    case "acc":
      return `\\hat${argument("e")}`;
    case "limLow":
      return `${argument("e")}_${argument("lim")}`;
    case "limUpp":
      return `${argument("e")}^${argument("lim")}`;
    case "m":
      return `\\begin{matrix}${childrenNamed(element, "mr")
        .map((row) => childrenNamed(row, "e").map(texOfChildren).join("&"))
        .join("\\\\")}\\end{matrix}`;
    case "rPr":
    case "ctrlPr":
    case "oMathParaPr":
      return "";
    default:
      return texOfChildren(element);
  }
}

const OMML_NAMESPACES =
  'xmlns:m="http://schemas.openxmlformats.org/officeDocument/2006/math" ' +
  'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"';

/** TeX for an `m:oMath` or `m:oMathPara` source; empty when the source cannot be read. */
export function texFromOmml(omml: string): string {
  const wrapped = `<root ${OMML_NAMESPACES}>${omml}</root>`;
  const parsed = new DOMParser().parseFromString(wrapped, "application/xml");
  if (parsed.getElementsByTagName("parsererror").length > 0) return "";
  return texOfChildren(parsed.documentElement).trim();
}

/** What the formula shows: its own TeX when it has one, else the TeX read from its OMML. */
export function formulaTex(attrs: Record<string, unknown>): string {
  if (typeof attrs.latex === "string" && attrs.latex.trim()) return attrs.latex;
  return typeof attrs.rawOmml === "string" ? texFromOmml(attrs.rawOmml) : "";
}

function draw(target: HTMLElement, attrs: Record<string, unknown>, block: boolean) {
  const tex = formulaTex(attrs);
  target.title = tex;
  if (!tex) {
    target.textContent = "[公式]";
    return;
  }
  katex.render(tex, target, { displayMode: block || attrs.display === true, throwOnError: false });
}

/** Draws a formula atom; the editor treats it as one character. */
export const mathNodeView =
  (block: boolean) =>
  ({ node }: NodeViewRendererProps) => {
    const dom = document.createElement(block ? "div" : "span");
    dom.className = block ? "word-math-block" : "word-math-inline";
    dom.contentEditable = "false";
    draw(dom, node.attrs, block);
    return {
      dom,
      update: (next: typeof node) => {
        if (next.type !== node.type) return false;
        draw(dom, next.attrs, block);
        return true;
      },
    };
  };
