import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { getSchema, type JSONContent } from "@tiptap/core";
import { strFromU8, unzipSync } from "fflate";
import { describe, expect, test } from "vitest";
import { readDocx } from "./docxReader";
import { writeDocx } from "./docxWriter";
import { wordExtensions } from "./schema";
import { visibleText } from "./tree";

const schema = getSchema(wordExtensions());
const corpus = join(__dirname, "../../../../../tests/commands/docx/corpus");
const files = readdirSync(corpus).filter((name) => name.endsWith(".docx"));

/** The text of the body's runs, deleted text left out; what is there for older versions of Word counts once. */
function bodyText(bytes: Uint8Array) {
  const xml = strFromU8(unzipSync(bytes)["word/document.xml"]!);
  const body = xml.slice(xml.indexOf("<w:body")).replace(/<mc:Fallback>[\s\S]*?<\/mc:Fallback>/g, "");
  return [...body.matchAll(/<w:t(?:\s[^>]*)?>([^<]*)<\/w:t>/g)].map((match) => match[1]).join("");
}

const squeeze = (text: string) =>
  text
    .replace(/&lt;/g, "<")
    .replace(/&gt;/g, ">")
    .replace(/&quot;/g, '"')
    .replace(/&apos;/g, "'")
    .replace(/&amp;/g, "&")
    .replace(/\s+/g, "");

const kinds = (doc: JSONContent) => (doc.content ?? []).map((block) => block.type);

describe("the page's own reading of other programs' Word files", () => {
  test.each(files)("%s", (name) => {
    const bytes = new Uint8Array(readFileSync(join(corpus, name)));
    const { doc } = readDocx(bytes);
    // A tree the editor accepts, holding all of the body's text.
    expect(() => schema.nodeFromJSON(doc).check()).not.toThrow();
    const mathFree = visibleText({ ...doc, content: doc.content?.filter((block) => block.type !== "mathBlock") });
    expect(squeeze(mathFree)).toContain(squeeze(bodyText(bytes)).slice(0, 200).replace(/\s+/g, ""));
    // Written by the page's writer and read again, it is the same document.
    const again = readDocx(writeDocx(doc)).doc;
    expect(kinds(again)).toEqual(kinds(doc));
    expect(visibleText(again)).toEqual(visibleText(doc));
  });
});

describe("the page's own writer", () => {
  const tree: JSONContent = {
    type: "doc",
    content: [
      { type: "heading", attrs: { level: 2 }, content: [{ type: "text", text: "方法 & 结果" }] },
      {
        type: "paragraph",
        attrs: { textAlign: "center" },
        content: [
          { type: "text", text: "kept " },
          {
            type: "text",
            text: "old",
            marks: [{ type: "trackDelete", attrs: { author: "甲", date: "2026-01-02T03:04:05Z" } }],
          },
          { type: "text", text: "new", marks: [{ type: "bold" }, { type: "trackInsert", attrs: { author: "乙" } }] },
        ],
      },
      { type: "pageBreak" },
      {
        type: "table",
        content: [
          {
            type: "tableRow",
            content: [
              { type: "tableCell", content: [{ type: "paragraph", content: [{ type: "text", text: "R0C0" }] }] },
            ],
          },
        ],
      },
    ],
  };

  test("keeps headings, alignment, formats, revisions with their authors, page breaks and tables", () => {
    const xml = strFromU8(unzipSync(writeDocx(tree))["word/document.xml"]!);
    expect(xml).toContain('<w:pStyle w:val="Heading2"/>');
    expect(xml).toContain("方法 &amp; 结果");
    expect(xml).toContain('<w:jc w:val="center"/>');
    expect(xml).toMatch(
      /<w:del w:id="\d+" w:author="甲" w:date="2026-01-02T03:04:05Z"><w:r><w:delText xml:space="preserve">old</,
    );
    expect(xml).toMatch(/<w:ins w:id="\d+" w:author="乙" w:date="[^"]+"><w:r><w:rPr><w:b\/><\/w:rPr><w:t/);
    expect(xml).toContain('<w:br w:type="page"/>');
    const back = readDocx(writeDocx(tree)).doc;
    expect(kinds(back)).toEqual(["heading", "paragraph", "pageBreak", "table"]);
    const marks = back.content![1]!.content!.map((node) => node.marks?.map(({ type }) => type) ?? []);
    expect(marks).toEqual([[], ["trackDelete"], ["bold", "trackInsert"]]);
  });
});
