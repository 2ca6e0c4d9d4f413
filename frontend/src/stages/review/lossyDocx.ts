// A new Word file for pasted text, which has no original to write into: A4 pages, SimSun and Times New Roman, and
// in the tracked-changes mode each accepted card as deletions and insertions that Word can accept or reject.

import { strToU8, zipSync } from "fflate";
import type { Paragraph } from "./agents/manuscript";
import { cardClass, type PolishCard } from "./agents/polish";

const AUTHOR = "Velmora Zelmar";

const escapeXml = (text: string) =>
  text.replace(/[&<>"]/g, (character) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;" })[character]!);

const FONTS = '<w:rPr><w:rFonts w:ascii="Times New Roman" w:hAnsi="Times New Roman" w:eastAsia="SimSun"/></w:rPr>';

function run(text: string, deleted = false) {
  const tag = deleted ? "w:delText" : "w:t";
  const lines = text.split("\n").map((line) => `<${tag} xml:space="preserve">${escapeXml(line)}</${tag}>`);
  return `<w:r>${FONTS}${lines.join("<w:br/>")}</w:r>`;
}

function paragraph(body: string, heading: number | null) {
  const style = heading ? `<w:pPr><w:pStyle w:val="Heading${Math.min(heading, 3)}"/></w:pPr>` : "";
  return `<w:p>${style}${body}</w:p>`;
}

interface Revision {
  next: number;
  date: string;
}

function trackedRuns(card: PolishCard, revision: Revision) {
  return card.diffTokens
    .map((token) => {
      const mark = `w:id="${revision.next++}" w:author="${AUTHOR}" w:date="${revision.date}"`;
      if (token.removed) return `<w:del ${mark}>${run(token.value, true)}</w:del>`;
      if (token.added) return `<w:ins ${mark}>${run(token.value)}</w:ins>`;
      revision.next--;
      return run(token.value);
    })
    .join("");
}

const takesRevision = (card: PolishCard | undefined, pending: "accept" | "keep_original") => {
  const kind = card && cardClass(card);
  return kind === "accepted" || (kind === "pending" && pending === "accept");
};

function documentXml(
  paragraphs: Paragraph[],
  cards: PolishCard[],
  tracked: boolean,
  pending: "accept" | "keep_original",
) {
  const byParagraph = new Map(cards.map((card) => [card.paragraphId, card]));
  const revision: Revision = { next: 1, date: new Date().toISOString().replace(/\.\d+Z$/, "Z") };
  const body = paragraphs.map((source) => {
    const card = byParagraph.get(source.id);
    const heading = source.role === "heading" ? (source.headingLevel ?? 1) : null;
    const text = heading ? source.text.replace(/^#{1,6}\s+/, "") : source.text;
    if (!takesRevision(card, pending)) return paragraph(run(text), heading);
    return paragraph(tracked ? trackedRuns(card!, revision) : run(card!.revised), heading);
  });
  const page =
    '<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1440" w:right="1440" w:bottom="1440" w:left="1440" w:header="720" w:footer="720" w:gutter="0"/></w:sectPr>';
  return `<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>${body.join("")}${page}</w:body></w:document>`;
}

const CONTENT_TYPES = `<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/><Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/></Types>`;

const PACKAGE_RELATIONSHIPS = `<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>`;

const DOCUMENT_RELATIONSHIPS = `<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>`;

const heading = (level: number, size: number) =>
  `<w:style w:type="paragraph" w:styleId="Heading${level}"><w:name w:val="heading ${level}"/><w:basedOn w:val="Normal"/><w:qFormat/><w:pPr><w:keepNext/><w:outlineLvl w:val="${level - 1}"/></w:pPr><w:rPr><w:b/><w:sz w:val="${size}"/></w:rPr></w:style>`;

const STYLES = `<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:styles xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Times New Roman" w:hAnsi="Times New Roman" w:eastAsia="SimSun" w:cs="Times New Roman"/><w:sz w:val="24"/></w:rPr></w:rPrDefault></w:docDefaults><w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/><w:qFormat/></w:style>${heading(1, 32)}${heading(2, 28)}${heading(3, 26)}</w:styles>`;

/** A .docx of the pasted manuscript, with accepted polish as tracked changes or written in. */
export function buildLossyPolishedDocx(
  paragraphs: Paragraph[],
  cards: PolishCard[],
  mode: "track_changes" | "clean",
  pending: "accept" | "keep_original" = "keep_original",
): Uint8Array {
  return zipSync({
    "[Content_Types].xml": strToU8(CONTENT_TYPES),
    "_rels/.rels": strToU8(PACKAGE_RELATIONSHIPS),
    "word/_rels/document.xml.rels": strToU8(DOCUMENT_RELATIONSHIPS),
    "word/document.xml": strToU8(documentXml(paragraphs, cards, mode === "track_changes", pending)),
    "word/styles.xml": strToU8(STYLES),
  });
}
