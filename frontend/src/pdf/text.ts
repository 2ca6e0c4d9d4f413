// The text of a PDF, page by page, for the index and for the reading agents.

import type { PDFPageProxy } from "pdfjs-dist";
import { drawPage, withPdf, type PdfSource } from "./document";
import { joinLines } from "./passages";

export interface ExtractedPage {
  page: number;
  text: string;
  /** The page has next to no text layer: it is a scan, a full-page figure or blank. */
  scanned: boolean;
}

export interface ExtractedText {
  pageCount: number;
  /** The largest print on the first page, which in a paper is the title. */
  heading: string;
  /** A page that cannot be read is left out. */
  pages: ExtractedPage[];
}

interface ExtractOptions {
  signal?: AbortSignal;
  onProgress?: (page: number, pageCount: number) => void;
  /** Reads a scanned page from its picture, a data URL. An empty answer leaves the page as it is. */
  recognise?: (imageUrl: string, page: number) => Promise<string>;
}

/** A page number or a short stamp is all that a scan's text layer holds. */
const SCANNED_BELOW_CHARS = 24;
const RECOGNITION_PIXELS = 1600;

async function readPage(page: PDFPageProxy): Promise<ExtractedPage> {
  const { items } = await page.getTextContent();
  const text = joinLines(items.map((item) => ("str" in item ? item.str + (item.hasEOL ? "\n" : "") : "")).join(""));
  return { page: page.pageNumber, text, scanned: text.replace(/\s/g, "").length < SCANNED_BELOW_CHARS };
}

async function headingOf(page: PDFPageProxy): Promise<string> {
  const { items } = await page.getTextContent();
  // Turned text is left out: a preprint server stamps the margin in large letters.
  const upright = items.filter((item) => "str" in item).filter((item) => item.transform[1] === 0);
  const largest = Math.max(...upright.filter((item) => item.str.trim().length > 3).map((item) => item.height));
  const words = upright.filter((item) => Math.abs(item.height - largest) < 0.5).map((item) => item.str.trim());
  return joinLines(words.join("\n")).replace(/\s+/g, " ");
}

async function pictureOf(page: PDFPageProxy): Promise<string> {
  const { width, height } = page.getViewport({ scale: 1 });
  const canvas = await drawPage(page, { scale: RECOGNITION_PIXELS / Math.max(width, height), offscreen: true });
  return canvas.toDataURL("image/jpeg", 0.85);
}

export function extractPageTexts(source: PdfSource, options: ExtractOptions = {}): Promise<ExtractedText> {
  return withPdf(source, async (pdf) => {
    const pages: ExtractedPage[] = [];
    for (let number = 1; number <= pdf.numPages; number++) {
      options.signal?.throwIfAborted();
      options.onProgress?.(number, pdf.numPages);
      const page = await pdf.getPage(number).catch(() => null);
      const read = page && (await readPage(page).catch(() => null));
      if (!read) continue;
      if (read.scanned && options.recognise) {
        read.text = (await options.recognise(await pictureOf(page), number)) || read.text;
      }
      pages.push(read);
      page.cleanup();
    }
    const heading = await pdf
      .getPage(1)
      .then(headingOf)
      .catch(() => "");
    return { pageCount: pdf.numPages, heading, pages };
  });
}
