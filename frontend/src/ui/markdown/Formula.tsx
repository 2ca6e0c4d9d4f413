import katex from "katex";
import "katex/dist/katex.min.css";
import { useLayoutEffect, useRef } from "react";

/** One typeset formula. Faulty TeX is shown as its source; commands that load or link anything are refused. */
export default function Formula({ tex, display }: { tex: string; display: boolean }) {
  const host = useRef<HTMLSpanElement>(null);
  useLayoutEffect(() => {
    katex.render(tex, host.current!, {
      displayMode: display,
      throwOnError: false,
      strict: "ignore",
      trust: false,
      maxSize: 20,
      errorColor: "var(--color-danger)",
    });
  }, [tex, display]);
  return <span ref={host} className={display ? "block overflow-x-auto overflow-y-hidden" : undefined} />;
}
