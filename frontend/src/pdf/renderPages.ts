// The "pdf_render_pages" service: pages of a workspace PDF become PNG files that the agent can look at.

import { base64Of, bytesOf } from "@/lib/dataUrl";
import { clamp, isFiniteNumber, unique } from "@/lib/values";
import { readWorkspaceDataUrl, writeWorkspaceBinary } from "@/native/workspace";
import { drawPage, withPdf } from "./document";

const DEFAULT_PAGES = [1, 2, 3, 4, 5, 6, 7, 8];
const MAX_PAGES = 12;
const HINT = "请用 read 逐页查看这些 PNG：检查标签是否重叠、色条是否拥挤、浮动体是否堆叠，以及公式和表格是否超出版心。";

function relativePath(name: string, given: unknown): string {
  const path = typeof given === "string" ? given.replaceAll("\\", "/").trim() : "";
  if (!path || path.startsWith("/") || path.includes("..")) throw new Error(`非法 ${name}: ${path}`);
  return path;
}

export function parseRenderArgs(args: Record<string, unknown>) {
  const dpi = isFiniteNumber(args.dpi) ? Math.round(args.dpi) : 140;
  const asked: number[] = Array.isArray(args.pages) ? args.pages.filter((n) => Number.isInteger(n) && n >= 1) : [];
  const pages = asked.length > 0 ? asked.slice(0, MAX_PAGES) : DEFAULT_PAGES;
  return {
    pdfPath: relativePath("pdf_path", args.pdf_path),
    outputDir: relativePath("output_dir", args.output_dir || ".nerith/preview").replace(/\/+$/, ""),
    dpi: clamp(dpi, 72, 240),
    pages: unique(pages).sort((a, b) => a - b),
  };
}

/** Gives the reply's payload. The caller puts "PDF 离屏渲染失败: " before the message of what is thrown. */
export async function renderPdfPages(workspaceDir: string, args: Record<string, unknown>) {
  const { pdfPath, outputDir, dpi, pages } = parseRenderArgs(args);
  const bytes = bytesOf(await readWorkspaceDataUrl(workspaceDir, pdfPath));

  return withPdf(bytes, async (pdf) => {
    const rendered = [];
    for (const page of pages.filter((number) => number <= pdf.numPages)) {
      const canvas = await drawPage(await pdf.getPage(page), { scale: dpi / 72, offscreen: true });
      const png = base64Of(canvas.toDataURL("image/png"));
      const path = `${outputDir}/page-${String(page).padStart(2, "0")}.png`;
      await writeWorkspaceBinary(workspaceDir, path, png);
      const { width, height } = canvas;
      rendered.push({ page, path, width, height, size_bytes: Math.round((png.length * 3) / 4) });
    }
    if (rendered.length === 0) throw new Error(`请求的页码超出 PDF 总页数 (${pdf.numPages} 页)`);
    return {
      status: "ok",
      engine: "pdfjs-canvas",
      pdf_path: pdfPath,
      page_count: pdf.numPages,
      dpi,
      rendered_count: rendered.length,
      rendered_pages: rendered,
      hint: HINT,
    };
  });
}
