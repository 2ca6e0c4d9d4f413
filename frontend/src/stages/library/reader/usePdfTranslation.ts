import { useEffect, useRef, useState } from "react";
import { cancelPdfTranslation, getTranslatedPdf, onPdfTranslationProgress, translatePdf } from "@/native/library";
import { errorText } from "@/lib/errors";
import { toast } from "@/ui";

const CANCELLED = "PDF 翻译已取消";

export interface PdfTranslation {
  /** The Chinese PDF of the paper's current file, once there is one. */
  translatedPath: string | null;
  /** The latest progress line while a translation runs. */
  progress: string | null;
  running: boolean;
  /** Resolves with the translation's path, or null when it failed or was stopped. */
  start(): Promise<string | null>;
  stop(): void;
}

/** The layout-keeping translation of the open paper: found on opening, made on request, stopped on leaving. */
export function usePdfTranslation(paperId: string, pdfPath: string | null): PdfTranslation {
  const [translatedPath, setTranslatedPath] = useState<string | null>(null);
  const [progress, setProgress] = useState<string | null>(null);
  const [requestId, setRequestId] = useState<string | null>(null);
  const current = useRef<string | null>(null);

  useEffect(() => {
    let live = true;
    setTranslatedPath(null);
    if (pdfPath) {
      getTranslatedPdf(paperId)
        .then((path) => live && setTranslatedPath(path))
        .catch(() => {});
    }
    return () => {
      live = false;
    };
  }, [paperId, pdfPath]);

  // Leaving the paper stops what runs for it.
  useEffect(
    () => () => {
      if (current.current) void cancelPdfTranslation(current.current);
    },
    [paperId],
  );

  async function start(): Promise<string | null> {
    if (current.current) return null;
    const id = `pdf-translation-${crypto.randomUUID()}`;
    current.current = id;
    setRequestId(id);
    setProgress("正在准备…");
    const unlisten = await onPdfTranslationProgress((event) => {
      if (event.requestId === id) setProgress(event.message);
    });
    try {
      const path = await translatePdf(paperId, id);
      if (current.current !== id) return null;
      setTranslatedPath(path);
      return path;
    } catch (error) {
      const text = errorText(error);
      if (current.current !== id) return null;
      if (text === CANCELLED) toast.info(CANCELLED);
      else toast.error(text);
      return null;
    } finally {
      unlisten();
      if (current.current === id) {
        current.current = null;
        setRequestId(null);
        setProgress(null);
      }
    }
  }

  function stop() {
    if (current.current) void cancelPdfTranslation(current.current);
  }

  return { translatedPath, progress, running: requestId !== null, start, stop };
}
