// The page's own writing of the editor's tree as a new .docx, for when the core's export gives up. It writes what the
// editor shows: headings, paragraphs with their alignment and character formats, tracked insertions and deletions as
// Word's revisions, lists, tables, pictures, formulas (their OMML when they came with one) and page breaks.

import type { JSONContent } from "@tiptap/core";
import { A4_SECTION, DOCUMENT_NAMESPACES, escapeXml, wordPackage, type WordMedia } from "@/lib/wordPackage";

interface Writing {
  media: WordMedia[];
  revision: number;
  date: string;
}

const RUN_FORMATS: Record<string, string> = {
  bold: "<w:b/>",
  italic: "<w:i/>",
  underline: '<w:u w:val="single"/>',
  strike: "<w:strike/>",
};

function revisionAttributes(attrs: Record<string, unknown> | undefined, writing: Writing) {
  const author = typeof attrs?.author === "string" && attrs.author ? attrs.author : "Velmora Zelmar";
  const date = typeof attrs?.date === "string" && attrs.date ? attrs.date : writing.date;
  return `w:id="${(writing.revision += 1)}" w:author="${escapeXml(author)}" w:date="${escapeXml(date)}"`;
}

/** Width and height in pixels of a PNG or JPEG, else a picture's usual size. */
function pictureSize(bytes: Uint8Array): [number, number] {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  if (bytes.length > 24 && view.getUint32(0) === 0x89504e47) return [view.getUint32(16), view.getUint32(20)];
  for (let at = 2; bytes[0] === 0xff && bytes[1] === 0xd8 && at + 9 < bytes.length;) {
    const marker = view.getUint16(at);
    if (marker >= 0xffc0 && marker <= 0xffcf && marker !== 0xffc4 && marker !== 0xffc8 && marker !== 0xffcc) {
      return [view.getUint16(at + 7), view.getUint16(at + 5)];
    }
    at += 2 + view.getUint16(at + 2);
  }
  return [480, 360];
}

/** The type area is 6.27 inches wide; a picture is never wider. */
const EMU_PER_PIXEL = 9525;
const TYPE_AREA_EMU = 5731510;

function picture(src: unknown, alt: unknown, writing: Writing): string {
  const found = typeof src === "string" ? /^data:image\/(png|jpeg|gif|bmp);base64,(.*)$/.exec(src) : null;
  if (!found) return "";
  const bytes = Uint8Array.from(atob(found[2]!), (character) => character.charCodeAt(0));
  const id = `rIdImage${writing.media.length + 1}`;
  writing.media.push({ id, name: `image${writing.media.length + 1}.${found[1]}`, bytes });
  const [width, height] = pictureSize(bytes);
  const scale = Math.min(1, TYPE_AREA_EMU / (width * EMU_PER_PIXEL));
  const cx = Math.round(width * EMU_PER_PIXEL * scale);
  const cy = Math.round(height * EMU_PER_PIXEL * scale);
  const number = writing.media.length;
  const description = escapeXml(typeof alt === "string" ? alt : "");
  return `<w:drawing><wp:inline><wp:extent cx="${cx}" cy="${cy}"/><wp:docPr id="${number}" name="Picture ${number}" descr="${description}"/><a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture"><pic:pic><pic:nvPicPr><pic:cNvPr id="${number}" name="Picture ${number}"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed="${id}"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="${cx}" cy="${cy}"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing>`;
}

/** A formula's OMML as it came, or its text as a plain OMML run. */
function formula(attrs: Record<string, unknown> | undefined): string {
  const raw = typeof attrs?.rawOmml === "string" ? attrs.rawOmml.trim() : "";
  const omml = /^<m:oMath[\s>]/.test(raw) ? raw : "";
  return omml || `<m:oMath><m:r><m:t>${escapeXml(String(attrs?.latex ?? ""))}</m:t></m:r></m:oMath>`;
}

function inline(node: JSONContent, writing: Writing): string {
  if (node.type === "mathInline") return formula(node.attrs);
  const marks = node.marks ?? [];
  const deleted = marks.find(({ type }) => type === "trackDelete");
  const inserted = marks.find(({ type }) => type === "trackInsert");
  const formats = marks.map(({ type }) => RUN_FORMATS[type] ?? "").join("");
  const properties = formats ? `<w:rPr>${formats}</w:rPr>` : "";
  let content = "";
  if (node.type === "hardBreak") content = "<w:br/>";
  else if (node.type === "image") content = picture(node.attrs?.src, node.attrs?.alt, writing);
  else if (node.type === "text") {
    const tag = deleted ? "w:delText" : "w:t";
    content = (node.text ?? "")
      .split("\t")
      .map((piece) => (piece ? `<${tag} xml:space="preserve">${escapeXml(piece)}</${tag}>` : ""))
      .join("<w:tab/>");
  }
  const run = `<w:r>${properties}${content}</w:r>`;
  if (deleted) return `<w:del ${revisionAttributes(deleted.attrs, writing)}>${run}</w:del>`;
  if (inserted) return `<w:ins ${revisionAttributes(inserted.attrs, writing)}>${run}</w:ins>`;
  return run;
}

const ALIGNMENTS: Record<string, string> = { center: "center", right: "right", justify: "both" };

function paragraph(node: JSONContent, writing: Writing, style?: string): string {
  const attrs = node.attrs ?? {};
  const level = node.type === "heading" ? Math.min(Number(attrs.level ?? 1), 4) : 0;
  const styleId = style ?? (level ? `Heading${level}` : attrs.blockRole === "docTitle" ? "Title" : "");
  const align = ALIGNMENTS[String(attrs.textAlign ?? "")];
  const properties = [
    styleId ? `<w:pStyle w:val="${styleId}"/>` : "",
    attrs.pageBreakBefore === true ? "<w:pageBreakBefore/>" : "",
    align ? `<w:jc w:val="${align}"/>` : "",
  ].join("");
  const runs = (node.content ?? []).map((each) => inline(each, writing)).join("");
  return `<w:p>${properties ? `<w:pPr>${properties}</w:pPr>` : ""}${runs}</w:p>`;
}

function table(node: JSONContent, writing: Writing): string {
  const rows = (node.content ?? []).map((row) => {
    const cells = (row.content ?? []).map((cell) => {
      const span = Number(cell.attrs?.colspan ?? 1);
      const properties = span > 1 ? `<w:tcPr><w:gridSpan w:val="${span}"/></w:tcPr>` : "";
      const blocks = (cell.content ?? []).map((each) => block(each, writing)).join("");
      return `<w:tc>${properties}${blocks || "<w:p/>"}</w:tc>`;
    });
    return `<w:tr>${cells.join("")}</w:tr>`;
  });
  const borders = ["top", "left", "bottom", "right", "insideH", "insideV"]
    .map((side) => `<w:${side} w:val="single" w:sz="4" w:space="0" w:color="auto"/>`)
    .join("");
  return `<w:tbl><w:tblPr><w:tblW w:w="5000" w:type="pct"/><w:tblBorders>${borders}</w:tblBorders></w:tblPr>${rows.join("")}</w:tbl>`;
}

/** List items as paragraphs led by their marker, since the package carries no numbering definitions. */
function list(node: JSONContent, writing: Writing): string {
  return (node.content ?? [])
    .map((item, index) => {
      const marker = node.type === "orderedList" ? `${Number(node.attrs?.start ?? 1) + index}. ` : "• ";
      return (item.content ?? [])
        .map((each, at) =>
          at === 0 && (each.type === "paragraph" || each.type === "heading")
            ? block({ ...each, content: [{ type: "text", text: marker }, ...(each.content ?? [])] }, writing)
            : block(each, writing),
        )
        .join("");
    })
    .join("");
}

function block(node: JSONContent, writing: Writing): string {
  switch (node.type) {
    case "heading":
    case "paragraph":
      return paragraph(node, writing);
    case "table":
      return table(node, writing);
    case "bulletList":
    case "orderedList":
      return list(node, writing);
    case "blockquote":
      return (node.content ?? []).map((each) => paragraph(each, writing, "Quote")).join("");
    case "pageBreak":
      return '<w:p><w:r><w:br w:type="page"/></w:r></w:p>';
    case "mathBlock": {
      const raw = typeof node.attrs?.rawOmml === "string" ? node.attrs.rawOmml.trim() : "";
      return `<w:p>${/^<m:oMathPara[\s>]/.test(raw) ? raw : `<m:oMathPara>${formula(node.attrs)}</m:oMathPara>`}</w:p>`;
    }
    case "horizontalRule":
      return '<w:p><w:pPr><w:pBdr><w:bottom w:val="single" w:sz="6" w:space="1" w:color="auto"/></w:pBdr></w:pPr></w:p>';
    default:
      return (node.content ?? []).map((each) => block(each, writing)).join("");
  }
}

/** A new .docx of the editor's tree. */
export function writeDocx(doc: JSONContent): Uint8Array {
  const writing: Writing = { media: [], revision: 0, date: new Date().toISOString().replace(/\.\d+Z$/, "Z") };
  const body = (doc.content ?? []).map((each) => block(each, writing)).join("");
  const xml = `<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:document ${DOCUMENT_NAMESPACES}><w:body>${body}${A4_SECTION}</w:body></w:document>`;
  return wordPackage(xml, writing.media);
}
