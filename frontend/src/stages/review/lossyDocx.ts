// A new Word file for pasted text, which has no original to write into: A4 pages, SimSun and Times New Roman, and
// in the tracked-changes mode each accepted card as deletions and insertions that Word can accept or reject.

import { A4_SECTION, DOCUMENT_NAMESPACES, escapeXml, wordPackage } from "@/lib/wordPackage";
import type { Paragraph } from "./agents/manuscript";
import { cardClass, type PolishCard } from "./agents/polish";

const AUTHOR = "Velmora Zelmar";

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
  return `<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:document ${DOCUMENT_NAMESPACES}><w:body>${body.join("")}${A4_SECTION}</w:body></w:document>`;
}

/** A .docx of the pasted manuscript, with accepted polish as tracked changes or written in. */
export function buildLossyPolishedDocx(
  paragraphs: Paragraph[],
  cards: PolishCard[],
  mode: "track_changes" | "clean",
  pending: "accept" | "keep_original" = "keep_original",
): Uint8Array {
  return wordPackage(documentXml(paragraphs, cards, mode === "track_changes", pending));
}
