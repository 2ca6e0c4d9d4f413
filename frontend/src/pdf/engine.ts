// The only module that imports pdf.js, and itself imported on demand. One worker serves every document.

import { getDocument, PDFWorker } from "pdfjs-dist/legacy/build/pdf.mjs";
import workerUrl from "pdfjs-dist/legacy/build/pdf.worker.min.mjs?url";
import { supplyLuminosityMasks } from "./softMasks";

export { TextLayer } from "pdfjs-dist/legacy/build/pdf.mjs";

// pdf.js reads page text with `for await`, which WebKit's streams do not support.
ReadableStream.prototype[Symbol.asyncIterator] ??= async function* (this: ReadableStream) {
  const reader = this.getReader();
  try {
    for (let next = await reader.read(); !next.done; next = await reader.read()) yield next.value;
  } finally {
    reader.releaseLock();
  }
  return undefined;
};

// Given only an address, pdf.js takes the page's own scheme for a foreign origin, so it gets a running worker.
const worker = PDFWorker.create({ port: new Worker(workerUrl, { type: "module" }) });

/** A PDF's fonts are added to a document of their own: in the page's, each would restyle and repaint the whole window. */
export const drawingDocument = document.body.appendChild(
  Object.assign(document.createElement("iframe"), { hidden: true }),
).contentDocument!;
supplyLuminosityMasks(drawingDocument);

const dataFolder = (name: string) => new URL(`/pdfjs/${name}/`, location.href).href;

/** Takes `data` over: its buffer moves to the worker. */
export function loadDocument(data: Uint8Array) {
  return getDocument({
    data,
    worker,
    ownerDocument: drawingDocument,
    cMapUrl: dataFolder("cmaps"),
    standardFontDataUrl: dataFolder("standard_fonts"),
    wasmUrl: dataFolder("wasm"),
    isEvalSupported: false,
  });
}
