import type { PDFDocumentProxy } from "pdfjs-dist";
import { useCallback, useEffect, useLayoutEffect, useState } from "react";
import { EMPTY_FILE, openPdf, type PdfSource } from "../document";
import type { PageSize } from "../geometry";

export interface OpenDocument {
  pdf: PDFDocumentProxy;
  /** A page counts as large as the first until it has been shown, so opening does not depend on the page count. */
  sizes: PageSize[];
}

async function openWithFirstSize(source: PdfSource) {
  const pdf = await openPdf(source);
  try {
    const { width, height } = (await pdf.getPage(1)).getViewport({ scale: 1 });
    return { pdf, first: { width, height } };
  } catch (error) {
    void pdf.destroy();
    throw error;
  }
}

/** Opens `source`. The document before it stays until the new one is ready, and when the new one fails. */
export function usePdfDocument(source: PdfSource, revision: unknown) {
  const [opened, setOpened] = useState<OpenDocument | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [attempt, setAttempt] = useState(0);

  // Reading starts before the browser paints the change that asked for it.
  useLayoutEffect(() => {
    let wanted = true;
    setError(null);
    openWithFirstSize(source).then(
      ({ pdf, first }) => {
        if (!wanted) return void pdf.destroy();
        setOpened({ pdf, sizes: Array.from({ length: pdf.numPages }, () => first) });
      },
      ({ message }: Error) => wanted && setError(message === EMPTY_FILE ? `${message}，请重新编译。` : message),
    );
    return () => {
      wanted = false;
    };
  }, [source, revision, attempt]);

  const pdf = opened?.pdf;
  useEffect(() => () => void pdf?.destroy(), [pdf]);

  const reportSize = useCallback((page: number, size: PageSize) => {
    setOpened((current) => {
      const known = current?.sizes[page - 1];
      if (!known || (known.width === size.width && known.height === size.height)) return current;
      return { ...current, sizes: current.sizes.with(page - 1, size) };
    });
  }, []);

  return { opened, error, reportSize, retry: () => setAttempt(attempt + 1) };
}
