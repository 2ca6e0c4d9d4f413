// The manuscript the three tabs share, and the files it and the reviewers' comments come from.

import { base64OfBytes } from "@/lib/dataUrl";
import { extractParagraphs, fromBase64, fromPath, type DocxParagraph } from "@/native/docx";
import { pickFile, readPickedFile, readPickedText } from "@/native/plugins";
import { extractPageTexts } from "@/pdf";
import type { ReviewDocument } from "@/storage/reviewSessions";
import { extractStructuredParagraphsFromText, type Paragraph, type Section } from "./agents/manuscript";

export interface Manuscript {
  text: string;
  paragraphs: Paragraph[];
  sections: Section[];
  /** The Word file it came from; null for pasted text. */
  document: ReviewDocument | null;
}

export const EMPTY_MANUSCRIPT: Manuscript = { text: "", paragraphs: [], sections: [], document: null };

export function manuscriptFromText(text: string): Manuscript {
  return { text, ...extractStructuredParagraphsFromText(text), document: null };
}

const paragraphOf = ({ hasNonText, ...paragraph }: DocxParagraph): Paragraph => ({ ...paragraph, hasNonText });

const fileName = (path: string) => path.split(/[\\/]/).at(-1) ?? path;

/** Reads a .docx through the core: the path first, then the bytes. */
async function readDocx(path: string) {
  try {
    return { reply: await extractParagraphs(fromPath(path)), bytes: null };
  } catch {
    const bytes = base64OfBytes(await readPickedFile(path));
    return { reply: await extractParagraphs(fromBase64(bytes)), bytes };
  }
}

/** The manuscript of a .docx given by its path, or by its bytes when it has no path. */
export async function manuscriptFromDocx(source: {
  fileName: string;
  filePath: string | null;
  docxBase64: string | null;
}) {
  const reply = source.filePath
    ? (await readDocx(source.filePath)).reply
    : await extractParagraphs(fromBase64(source.docxBase64 ?? ""));
  if (!reply.ok) throw new Error(reply.error ?? "解析 .docx 失败");
  const bytes = source.docxBase64 ?? base64OfBytes(await readPickedFile(source.filePath!));
  const blobId = `${Date.now().toString(36)}-${Math.random().toString(36).slice(2, 6)}`;
  return {
    text: reply.plain_text,
    paragraphs: reply.paragraphs.map(paragraphOf),
    sections: reply.sections,
    document: { blobId, fileName: source.fileName, filePath: source.filePath, bytes },
  } satisfies Manuscript;
}

export async function openManuscriptDocx(): Promise<Manuscript | null> {
  const path = await pickFile({ title: "导入 Word 文稿", filters: [{ name: "Word", extensions: ["docx"] }] });
  return path ? manuscriptFromDocx({ fileName: fileName(path), filePath: path, docxBase64: null }) : null;
}

/** Reviewers' comments from a .pdf, .docx or .txt file, as text. */
export async function openCommentsFile(): Promise<{ name: string; text: string } | null> {
  const path = await pickFile({
    title: "导入审稿意见",
    filters: [{ name: "审稿意见", extensions: ["pdf", "docx", "txt", "md"] }],
  });
  if (!path) return null;
  const lower = path.toLowerCase();
  let text: string;
  if (lower.endsWith(".pdf")) {
    const pages = await extractPageTexts(await readPickedFile(path));
    text = pages.pages.map((page) => page.text).join("\n\n");
  } else if (lower.endsWith(".docx")) {
    const { reply } = await readDocx(path);
    if (!reply.ok) throw new Error(reply.error ?? "解析 .docx 失败");
    text = reply.plain_text;
  } else {
    text = await readPickedText(path);
  }
  return { name: fileName(path), text: text.trim() };
}
