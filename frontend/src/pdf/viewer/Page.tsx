// One page of the viewer: its picture, the invisible text over it, the marks laid over it and the places it reports.

import type { PDFDocumentProxy, PDFPageProxy } from "pdfjs-dist";
import { useEffect, useLayoutEffect, useRef, useState, type MouseEvent, type ReactNode } from "react";
import { ErrorState, useLatest } from "@/ui";
import { drawPage } from "../document";
import { TextLayer } from "../engine";
import { rectStyle, type PageRect, type PageSize } from "../geometry";
import type { PageBox } from "./layout";
import { RegionPicker } from "./RegionPicker";
import { rectsOfQuote, textInRect } from "./textLayer";
import type { PdfPoint, PdfRegion, PdfTarget } from "./types";

/** The old picture stands in while the zoom keeps changing, and while the page being read goes first. */
const REDRAW_DELAY_MS = 120;
const REGION_PIXELS = 1400;
const LINE_POINTS = 14;
const TEXT_SCALE = 4;

interface PageProps {
  pdf: PDFDocumentProxy;
  number: number;
  size: PageSize;
  box: PageBox;
  scale: number;
  /** The page that is being read. */
  isCurrent: boolean;
  /** What is to be found on this page; `onLocated` answers with the place, which may be none. */
  target: PdfTarget | null;
  onLocated: (page: number, rects: PageRect[]) => void;
  onSize: (page: number, size: PageSize) => void;
  onPoint?: (point: PdfPoint) => void;
  onRegion?: (region: PdfRegion) => void;
  children: ReactNode;
}

/** Asks for the page before the browser paints the change that calls for it, as `usePicture` draws. */
function usePage(pdf: PDFDocumentProxy, number: number, onSize: PageProps["onSize"]) {
  const [loaded, setLoaded] = useState<{ pdf: PDFDocumentProxy; page: PDFPageProxy | null } | null>(null);
  useLayoutEffect(() => {
    let wanted = true;
    const loading = pdf.getPage(number).catch(() => null);
    void loading.then((page) => {
      if (!wanted) return;
      const viewport = page?.getViewport({ scale: 1 });
      if (viewport) onSize(number, { width: viewport.width, height: viewport.height });
      setLoaded({ pdf, page });
    });
    return () => {
      wanted = false;
      void loading.then((page) => page?.cleanup());
    };
  }, [pdf, number, onSize]);
  const current = loaded?.pdf === pdf ? loaded : null;
  return { page: current?.page ?? null, unreadable: current?.page === null };
}

/**
 * Each picture is drawn aside and then swapped in, so a zoom or a reload never shows a blank page. Drawing starts
 * before the browser paints what changed, which on a busy window is a frame sooner.
 */
function usePicture(page: PDFPageProxy | null, scale: number, isCurrent: boolean) {
  const host = useRef<HTMLDivElement>(null);
  const [drawn, setDrawn] = useState<{ page: PDFPageProxy; failed: boolean } | null>(null);
  const lastPage = useRef<PDFPageProxy>(null);
  const reading = useLatest(isCurrent);
  useLayoutEffect(() => {
    if (!page) return;
    const abort = new AbortController();
    async function draw(page: PDFPageProxy, urgent: boolean) {
      const options = { scale: scale * devicePixelRatio, signal: abort.signal, urgent };
      const canvas = await drawPage(page, options).catch(() => null);
      if (abort.signal.aborted) return;
      if (canvas) host.current?.replaceChildren(canvas);
      lastPage.current = page;
      setDrawn({ page, failed: !canvas });
    }
    const urgent = reading.current && lastPage.current !== page;
    const timer = urgent ? void draw(page, true) : setTimeout(draw, REDRAW_DELAY_MS, page, false);
    return () => {
      clearTimeout(timer);
      abort.abort();
    };
  }, [page, scale, reading]);
  const current = drawn?.page === page ? drawn : null;
  return { host, shownPage: drawn?.page ?? null, upToDate: current !== null, failed: current?.failed ?? false };
}

/** The text is laid out once and then scaled as a whole: at another font size, hinting would shift it off its words. */
function useTextLayer(page: PDFPageProxy | null) {
  const host = useRef<HTMLDivElement>(null);
  const [readyPage, setReadyPage] = useState<PDFPageProxy | null>(null);
  useEffect(() => {
    const container = host.current;
    if (!page || !container) return;
    let wanted = true;
    const viewport = page.getViewport({ scale: TEXT_SCALE / devicePixelRatio });
    const layer = new TextLayer({ textContentSource: page.streamTextContent(), container, viewport });
    // A page whose text cannot be read is still shown, with nothing to select.
    const settle = () => wanted && setReadyPage(page);
    layer.render().then(settle, settle);
    return () => {
      wanted = false;
      layer.cancel();
      container.replaceChildren();
    };
  }, [page]);
  return { host, ready: page !== null && readyPage === page };
}

function textFrame(size: PageSize, box: PageBox) {
  const [width, height] = [size.width * TEXT_SCALE, size.height * TEXT_SCALE];
  return { width, height, scale: `${box.width / width} ${box.height / height}`, "--total-scale-factor": TEXT_SCALE };
}

function locate(target: PdfTarget, element: HTMLElement, size: PageSize): PageRect[] {
  if (target.rects?.length) return target.rects;
  if (target.y === undefined) return rectsOfQuote(element, target.quote ?? "");
  return [
    { x: 0.04, y: (target.y - LINE_POINTS * 0.75) / size.height, width: 0.92, height: LINE_POINTS / size.height },
  ];
}

export function Page(props: PageProps) {
  const { pdf, number, size, box, scale, isCurrent, target, onLocated, onSize, onPoint, onRegion, children } = props;
  const element = useRef<HTMLDivElement>(null);
  const { page, unreadable } = usePage(pdf, number, onSize);
  const picture = usePicture(page, scale, isCurrent);
  const text = useTextLayer(picture.shownPage);
  const searchable = text.ready && picture.upToDate;
  const [flash, setFlash] = useState({ count: 0, rects: [] as PageRect[] });

  useEffect(() => {
    if (!target || !searchable) return;
    const rects = locate(target, element.current!, size);
    setFlash(({ count }) => ({ count: count + 1, rects }));
    onLocated(number, rects);
  }, [target, searchable, number, size, onLocated]);

  const pointAt = (x: number, y: number) => ({ page: number, x: x * size.width, y: y * size.height });

  function reportPoint({ clientX, clientY, currentTarget }: MouseEvent) {
    const frame = currentTarget.getBoundingClientRect();
    onPoint?.(pointAt((clientX - frame.left) / frame.width, (clientY - frame.top) / frame.height));
  }

  async function reportRegion(rect: PageRect) {
    if (!page) return;
    const words = textInRect(element.current!, rect);
    const longSide = Math.max(rect.width * size.width, rect.height * size.height);
    const canvas = await drawPage(page, { scale: Math.min(4, REGION_PIXELS / longSide), crop: rect });
    const point = pointAt(rect.x + rect.width / 2, rect.y + rect.height / 2);
    onRegion?.({ page: number, rect, point, text: words, imageUrl: canvas.toDataURL("image/png") });
  }

  return (
    <div
      ref={element}
      role="group"
      aria-label={`第 ${number} 页`}
      aria-busy={!picture.upToDate}
      data-page={number}
      className="absolute inset-x-0 mx-auto bg-white ring-1 ring-black/8"
      style={box}
      onDoubleClick={reportPoint}
      onClick={(event) => (event.ctrlKey || event.metaKey) && reportPoint(event)}
    >
      <div ref={picture.host} className="size-full select-none *:size-full" />
      <div className="absolute inset-0 overflow-clip">
        <div className="relative origin-top-left" style={textFrame(size, box)}>
          <div ref={text.host} className="pdf-text" />
        </div>
      </div>
      <div className="pointer-events-none absolute inset-0 select-none">
        {children}
        {flash.rects.map((rect, index) => (
          <div key={`${flash.count}:${index}`} className="pdf-flash" style={rectStyle(rect)} />
        ))}
      </div>
      {onRegion && <RegionPicker onPick={reportRegion} />}
      {(unreadable || picture.failed) && (
        <div className="absolute inset-0 bg-surface">
          <ErrorState title={`第 ${number} 页无法显示`} />
        </div>
      )}
    </div>
  );
}
