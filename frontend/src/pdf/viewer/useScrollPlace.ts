import { useCallback, useLayoutEffect, useRef, useState } from "react";
import { useLatest } from "@/ui";
import type { PageSize } from "../geometry";
import { anchorAt, offsetOf, PAGE_GAP, pageAt, pagesBetween, type Anchor, type Layout } from "./layout";

/** The inner size of an element; zero while its stage is hidden. */
export function useClientSize(element: HTMLElement | null): PageSize {
  const [size, setSize] = useState({ width: 0, height: 0 });
  useLayoutEffect(() => {
    if (!element) return;
    const measure = () => setSize({ width: element.clientWidth, height: element.clientHeight });
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    measure();
    return () => observer.disconnect();
  }, [element]);
  return size;
}

/** Follows the scroll position as a place in the document, and goes back to that place whenever the layout changes. */
export function useScrollPlace(scroller: HTMLElement | null, layout: Layout | null) {
  const anchor = useRef<Anchor | null>(null);
  const centre = useRef(0.5);
  /** The page last jumped to counts as current even when the document ends before it reaches the top. */
  const jumped = useRef<{ page: number; top: number } | null>(null);
  const latestLayout = useLatest(layout);
  const [place, setPlace] = useState({ page: 1, nearPages: [] as number[] });

  const publish = useCallback(() => {
    const layout = latestLayout.current;
    if (!scroller || !layout) return;
    const { scrollTop: top, clientHeight: height } = scroller;
    const page = jumped.current?.top === top ? jumped.current.page : pageAt(layout, top + Math.min(top, height / 3));
    const nearPages = pagesBetween(layout, top - height / 2, top + height * 1.5);
    setPlace((old) => (old.page === page && `${old.nearPages}` === `${nearPages}` ? old : { page, nearPages }));
  }, [scroller, latestLayout]);

  const onScroll = useCallback(() => {
    if (!scroller?.clientHeight || !latestLayout.current) return;
    anchor.current = scroller.scrollTop > 0 ? anchorAt(latestLayout.current, scroller.scrollTop) : null;
    centre.current = (scroller.scrollLeft + scroller.clientWidth / 2) / scroller.scrollWidth;
    publish();
  }, [scroller, latestLayout, publish]);

  useLayoutEffect(() => {
    if (!scroller || !layout) return;
    if (anchor.current) scroller.scrollTop = offsetOf(layout, anchor.current);
    scroller.scrollLeft = centre.current * scroller.scrollWidth - scroller.clientWidth / 2;
    publish();
  }, [scroller, layout, publish]);

  /** Shows a page from its top or, given `y`, with that fraction of its height a third of the way down the view. */
  const scrollTo = useCallback(
    (page: number, y?: number) => {
      if (!scroller || !latestLayout.current) return;
      const above = y === undefined ? PAGE_GAP : scroller.clientHeight / 3;
      scroller.scrollTop = offsetOf(latestLayout.current, { page, y: y ?? 0 }) - above;
      jumped.current = { page, top: scroller.scrollTop };
      onScroll();
    },
    [scroller, latestLayout, onScroll],
  );

  return { ...place, onScroll, scrollTo };
}
