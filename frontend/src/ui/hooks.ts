// Hooks that several components share: the theme, a ref to the latest value, and a scroller that keeps to its end.

import { useCallback, useLayoutEffect, useRef, useState, useSyncExternalStore } from "react";

function watchRootClass(changed: () => void) {
  const observer = new MutationObserver(changed);
  observer.observe(document.documentElement, { attributeFilter: ["class"] });
  return () => observer.disconnect();
}

/** Whether the obsidian theme is showing, for components that cannot take their colours from the tokens. */
export function useIsDark(): boolean {
  return useSyncExternalStore(watchRootClass, () => document.documentElement.classList.contains("dark"));
}

/** A ref that always holds the newest value, so that long-lived listeners need not be set up again. */
export function useLatest<T>(value: T) {
  const ref = useRef(value);
  useLayoutEffect(() => {
    ref.current = value;
  });
  return ref;
}

const BOTTOM_SLACK = 40;

/**
 * Keeps a transcript at its end while it grows, until the user scrolls up. Give `scrollRef` to the scrolling element,
 * which must keep one child that holds all the content.
 */
export function useStickToBottom() {
  const scroller = useRef<HTMLElement>(null);
  const following = useRef(true);
  const [atBottom, setAtBottom] = useState(true);

  const scrollToBottom = useCallback(() => {
    following.current = true;
    setAtBottom(true);
    scroller.current?.scrollTo({ top: scroller.current.scrollHeight });
  }, []);

  const scrollRef = useCallback(
    (element: HTMLElement | null) => {
      if (!element) return;
      scroller.current = element;
      let lastTop = element.scrollTop;
      const onScroll = () => {
        // Growing content also opens a gap below; only a move upwards means that the user left.
        if (element.scrollHeight - element.scrollTop - element.clientHeight < BOTTOM_SLACK) following.current = true;
        else if (element.scrollTop < lastTop) following.current = false;
        lastTop = element.scrollTop;
        setAtBottom(following.current);
      };
      const observer = new ResizeObserver(() => following.current && scrollToBottom());
      observer.observe(element);
      if (element.firstElementChild) observer.observe(element.firstElementChild);
      element.addEventListener("scroll", onScroll);
      return () => {
        observer.disconnect();
        element.removeEventListener("scroll", onScroll);
      };
    },
    [scrollToBottom],
  );

  return { scrollRef, atBottom, scrollToBottom };
}

/** The content width of the element that gets `ref`, kept up to date as it is resized. */
export function useWidth<Element extends HTMLElement>(): [(element: Element | null) => void, number] {
  const [width, setWidth] = useState(0);
  const observer = useRef<ResizeObserver | null>(null);
  const ref = useCallback((element: Element | null) => {
    observer.current?.disconnect();
    if (!element) return;
    observer.current = new ResizeObserver(([entry]) => setWidth(entry?.contentRect.width ?? 0));
    observer.current.observe(element);
  }, []);
  return [ref, width];
}
