// The PDF viewer itself: the pages in one scrolling column, the toolbar, zoom by wheel and the selection menu.

import { useCallback, useEffect, useImperativeHandle, useMemo, useState } from "react";
import { clamp } from "@/lib/values";
import { Banner, ErrorState, LoadingState, Toolbar, ToolbarDivider, useLatest } from "@/ui";
import type { PageRect } from "../geometry";
import { PageControl, ZoomControl } from "./Controls";
import { ACTUAL_SIZE, clampZoom, layOutPages, scaleFor, type Zoom } from "./layout";
import { Page } from "./Page";
import { SelectionMenu, useSelectedPassages } from "./SelectionMenu";
import type { PdfTarget, PdfViewerProps } from "./types";
import { usePdfDocument } from "./usePdfDocument";
import { useClientSize, useScrollPlace } from "./useScrollPlace";
import "./viewer.css";

function useWheelZoom(scroller: HTMLElement | null, factor: number, onZoom: (zoom: Zoom) => void) {
  const latestFactor = useLatest(factor);
  useEffect(() => {
    const onWheel = (event: WheelEvent) => {
      if (!event.ctrlKey && !event.metaKey) return;
      event.preventDefault();
      onZoom(clampZoom(latestFactor.current * Math.exp(-event.deltaY / 600)));
    };
    // React's own wheel listener is passive and could not stop the scrolling.
    scroller?.addEventListener("wheel", onWheel, { passive: false });
    return () => scroller?.removeEventListener("wheel", onWheel);
  }, [scroller, latestFactor, onZoom]);
}

/** Brings a target's page into view once there are pages, then leaves it to that page to find the exact place. */
function useReveal(pageCount: number, scrollTo: (page: number, y?: number) => void) {
  const [asked, reveal] = useState<PdfTarget | null>(null);
  const [sought, setSought] = useState<PdfTarget | null>(null);

  useEffect(() => {
    if (!asked || pageCount === 0) return;
    const page = clamp(asked.page, 1, pageCount);
    scrollTo(page, asked.rects?.[0]?.y);
    setSought({ ...asked, page });
    reveal(null);
  }, [asked, pageCount, scrollTo]);

  const onLocated = useCallback(
    (page: number, [first]: PageRect[]) => {
      if (first) scrollTo(page, first.y);
      setSought(null);
    },
    [scrollTo],
  );
  return { reveal, sought, onLocated };
}

export default function Viewer(props: PdfViewerProps) {
  const { source, revision, target, ref, autoFocus, overlay, selectionMenu } = props;
  const { opened, error, reportSize, retry } = usePdfDocument(source, revision);
  const [scroller, setScroller] = useState<HTMLElement | null>(null);
  const view = useClientSize(scroller);
  const [zoom, setZoom] = useState<Zoom>("width");

  const sizes = view.width > 0 ? opened?.sizes : undefined;
  const scale = sizes ? scaleFor(zoom, sizes[0]!, view) : ACTUAL_SIZE;
  const layout = useMemo(() => (sizes ? layOutPages(sizes, scale) : null), [sizes, scale]);
  const { page, nearPages, onScroll, scrollTo } = useScrollPlace(scroller, layout);
  const { reveal, sought, onLocated } = useReveal(sizes?.length ?? 0, scrollTo);
  const [firstPassage, ...morePassages] = useSelectedPassages(scroller);
  useWheelZoom(scroller, scale / ACTUAL_SIZE, setZoom);

  useImperativeHandle(ref, () => ({ reveal }), [reveal]);
  useEffect(() => void (target && reveal(target)), [target, reveal]);
  useEffect(() => void (autoFocus && scroller?.focus()), [autoFocus, scroller]);

  const listeners = useLatest(props);
  const pdf = opened?.pdf;
  useEffect(() => void (pdf && listeners.current.onLoad?.(pdf.numPages)), [pdf, listeners]);
  useEffect(() => void listeners.current.onPageChange?.(page), [page, listeners]);

  function renderPage(number: number) {
    const [box, size] = [layout?.boxes[number - 1], sizes?.[number - 1]];
    if (!pdf || !box || !size) return null;
    const selectionEndsHere = (morePassages.at(-1) ?? firstPassage)?.page === number;
    return (
      <Page
        key={number}
        {...{ pdf, number, size, box, scale, onLocated }}
        isCurrent={number === page}
        target={sought?.page === number ? sought : null}
        onSize={reportSize}
        onPoint={props.onPoint}
        onRegion={props.selectingRegion ? props.onRegion : undefined}
      >
        {overlay?.(number, size)}
        {selectionMenu && firstPassage && selectionEndsHere && (
          <SelectionMenu passages={[firstPassage, ...morePassages]} scroller={scroller} render={selectionMenu} />
        )}
      </Page>
    );
  }

  return (
    <div className="@container flex min-h-0 min-w-0 flex-1 flex-col">
      <Toolbar className="bg-surface">
        <div className="flex min-w-fit flex-1 items-center gap-1">{props.toolbarStart}</div>
        {pdf && (
          <>
            <PageControl page={page} pageCount={pdf.numPages} onJump={(number) => reveal({ page: number })} />
            <ToolbarDivider />
            <ZoomControl zoom={zoom} factor={scale / ACTUAL_SIZE} onZoom={setZoom} />
          </>
        )}
        <div className="flex min-w-fit flex-1 items-center justify-end gap-1">{props.toolbarEnd}</div>
      </Toolbar>
      {error && pdf && (
        <Banner tone="warning" flush>
          {error}
        </Banner>
      )}
      <div
        ref={setScroller}
        role="document"
        aria-label="PDF 页面"
        tabIndex={0}
        onScroll={onScroll}
        className="min-h-0 flex-1 overflow-x-auto overflow-y-scroll bg-sunken outline-none [overflow-anchor:none]"
      >
        {layout ? (
          <div className="relative min-w-full" style={{ width: layout.width, height: layout.height }}>
            {nearPages.map(renderPage)}
          </div>
        ) : error ? (
          <ErrorState title="无法打开 PDF" message={error} onRetry={retry} />
        ) : (
          <LoadingState label="正在加载 PDF…" />
        )}
      </div>
    </div>
  );
}
