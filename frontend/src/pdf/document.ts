// Opening a PDF and drawing its pages, with failures put into words for the user.

import type { PDFDocumentProxy, PDFPageProxy, RenderTask } from "pdfjs-dist";
import { assetUrl } from "@/native/bridge";
import { readBinaryFile } from "@/native/files";
import { readPickedFile } from "@/native/plugins";
import { WHOLE_PAGE, type PageRect } from "./geometry";

/** An absolute path, or the file's bytes. */
export type PdfSource = string | Uint8Array;

export const EMPTY_FILE = "文件为空（0 字节）";

const OPEN_FAILURES: Record<string, string> = {
  PasswordException: "PDF 已加密，需要密码才能打开。请先解除密码保护。",
  InvalidPDFException: "PDF 文件已损坏或不是有效的 PDF。",
};

async function fetchAsset(path: string): Promise<Uint8Array> {
  const response = await fetch(assetUrl(path), { cache: "no-store" }).catch(() => null);
  if (!response?.ok) throw new Error(`无法读取 PDF 文件: ${path}`);
  return new Uint8Array(await response.arrayBuffer());
}

/** Picked files, the open project and the library each lie in a scope of their own, so each door is tried. */
function readPdfFile(path: string): Promise<Uint8Array> {
  return readPickedFile(path)
    .catch(() => readBinaryFile(path))
    .catch(() => fetchAsset(path));
}

/** The caller destroys the document when done with it. */
export async function openPdf(source: PdfSource): Promise<PDFDocumentProxy> {
  const [engine, bytes] = await Promise.all([
    import("./engine"),
    typeof source === "string" ? readPdfFile(source) : source.slice(),
  ]);
  if (bytes.length === 0) throw new Error(EMPTY_FILE);
  const task = engine.loadDocument(bytes);
  try {
    return await task.promise;
  } catch (error) {
    void task.destroy();
    const { name, message } = error as Error;
    throw new Error(OPEN_FAILURES[name] ?? `无法解析 PDF: ${message}`, { cause: error });
  }
}

export async function withPdf<T>(source: PdfSource, work: (pdf: PDFDocumentProxy) => Promise<T>): Promise<T> {
  const pdf = await openPdf(source);
  try {
    return await work(pdf);
  } finally {
    void pdf.destroy();
  }
}

/** Beyond this a canvas costs more memory than its sharpness is worth, and WebKit may refuse it. */
const MAX_CANVAS_PIXELS = 2 ** 24;

interface DrawOptions {
  /** Pixels per point. */
  scale: number;
  crop?: PageRect;
  signal?: AbortSignal;
  /** Drawing for the screen pauses while the window is hidden; drawing for a file must not. */
  offscreen?: boolean;
  /** For the page being read: drawn in every free moment rather than a little each frame, hidden window or not. */
  urgent?: boolean;
}

const waiting: (() => void)[] = [];
let nextTasks: MessagePort | undefined;

/** Runs `work` as a task of its own, after the input and other tasks already waiting. */
function afterWaitingTasks(work: () => void) {
  if (!nextTasks) {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => waiting.shift()?.();
    nextTasks = channel.port2;
  }
  waiting.push(work);
  nextTasks.postMessage(null);
}

/**
 * pdf.js draws for the screen one slice of about 15 ms a frame. When the window is busy, frames are far apart and one
 * page takes many of them; the page being read takes its slices back to back instead, with other tasks in between.
 */
function drawBackToBack(task: RenderTask) {
  const internal = (task as unknown as { _internalRenderTask?: { _useRequestAnimationFrame?: boolean } })
    ._internalRenderTask;
  if (internal?._useRequestAnimationFrame === undefined) return;
  internal._useRequestAnimationFrame = false;
  task.onContinue = afterWaitingTasks;
}

/** Other pages for the screen wait for the page being read. */
let readingPageDrawn: Promise<unknown> = Promise.resolve();

/** Draws a page, or a part of it, on a new white canvas. */
export async function drawPage(page: PDFPageProxy, options: DrawOptions): Promise<HTMLCanvasElement> {
  const { crop = WHOLE_PAGE, signal, offscreen, urgent } = options;
  const size = page.getViewport({ scale: 1 });
  const [width, height] = [size.width * crop.width, size.height * crop.height];
  const scale = Math.min(options.scale, Math.sqrt(MAX_CANVAS_PIXELS / (width * height)));

  if (!urgent && !offscreen) await readingPageDrawn;
  signal?.throwIfAborted();
  const { drawingDocument } = await import("./engine");
  const canvas = drawingDocument.createElement("canvas");
  canvas.width = Math.max(1, Math.round(width * scale));
  canvas.height = Math.max(1, Math.round(height * scale));
  if (!canvas.getContext("2d", { alpha: false })) throw new Error("无法初始化离屏 Canvas 2D 上下文");

  const task = page.render({
    canvas,
    viewport: page.getViewport({
      scale,
      offsetX: -crop.x * size.width * scale,
      offsetY: -crop.y * size.height * scale,
    }),
    background: "#ffffff",
    intent: offscreen ? "print" : "display",
  });
  if (urgent && !offscreen) {
    drawBackToBack(task);
    readingPageDrawn = task.promise.catch(() => {});
  }
  signal?.addEventListener("abort", () => task.cancel(), { once: true });
  await task.promise;
  return canvas;
}
