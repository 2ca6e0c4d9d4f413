// Adjustments around the Markdown parser: before it on the text, after it on the tree.

import type { Element, ElementContent, Root } from "hast";

const CODE_OR_MATHS =
  /(```[\s\S]*?(?:```|$)|`[^`\n]*`|\$\$[\s\S]*?\$\$)|(?<!\\)\\\[([\s\S]+?)\\\]|(?<!\\)\\\((.+?)\\\)|\$(?=\d)([^$\n]*\$(?!\d))?/g;

/**
 * Rewrites the TeX delimiters that models use, \( \) and \[ \], to the dollar signs the parser knows, and escapes the
 * dollar sign of a price. Code stays as it is.
 */
export function normaliseMaths(text: string): string {
  return text.replace(
    CODE_OR_MATHS,
    (whole, kept?: string, display?: string, inline?: string, closed?: string): string => {
      if (kept !== undefined || closed !== undefined) return whole;
      if (inline !== undefined) return `$${inline.trim()}$`;
      if (display === undefined) return "\\$";
      // Escaped brackets around a reference number are not a formula.
      if (/^[\d\s,–-]+$/.test(display)) return whole;
      return display.includes("\n") ? `$$${display}$$` : `$$${display.trim()}$$`;
    },
  );
}

function splitText(value: string, pattern: RegExp): ElementContent[] {
  const pieces: ElementContent[] = [];
  let end = 0;
  for (const match of value.matchAll(pattern)) {
    pieces.push(
      { type: "text", value: value.slice(end, match.index) },
      { type: "element", tagName: "cite", properties: {}, children: [{ type: "text", value: match[0] }] },
    );
    end = match.index + match[0].length;
  }
  return [...pieces, { type: "text", value: value.slice(end) }];
}

export function isMaths(element: Element): boolean {
  return String(element.properties.className).includes("language-math");
}

/** A tree step that wraps every match of `pattern` outside links, code blocks and maths in a `cite` element. */
export function wrapMatches(pattern: RegExp) {
  // Models often put a mark in backticks, which is not meant as code.
  const isQuotedMatch = (node: ElementContent) =>
    node.type === "element" && node.tagName === "code" && !isMaths(node) && !textOf(node).replace(pattern, "");

  function visit(element: Element) {
    if (element.tagName === "a" || element.tagName === "pre" || isMaths(element)) return;
    element.children = element.children.flatMap((child) => {
      if (child.type === "text" || isQuotedMatch(child)) return splitText(textOf(child), pattern);
      if (child.type === "element") visit(child);
      return [child];
    });
  }
  return (root: Root) => root.children.forEach((child) => child.type === "element" && visit(child));
}

export function textOf(node: ElementContent | undefined): string {
  if (node?.type === "element") return node.children.map(textOf).join("");
  return node?.value ?? "";
}
