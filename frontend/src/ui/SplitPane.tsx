// Panes the user resizes by dragging or with the arrow keys. The caller keeps the size, and so decides if it is stored.

import { clsx } from "clsx";
import { useRef, type KeyboardEvent, type PointerEvent, type ReactNode } from "react";
import { clamp } from "@/lib/values";

interface Range {
  min: number;
  max: number;
  /** The accessible name of the divider. */
  label: string;
}

interface DividerProps extends Range {
  value: number;
  onChange: (value: number) => void;
  /** How much the value grows for each pixel that the divider moves right or down. */
  perPixel: () => number;
  stacked?: boolean;
}

const KEY_PIXELS: Record<string, number> = { ArrowLeft: -16, ArrowUp: -16, ArrowRight: 16, ArrowDown: 16 };

function Divider({ value, onChange, perPixel, min, max, label, stacked }: DividerProps) {
  const drag = useRef<{ origin: number; value: number }>(null);
  const position = (event: PointerEvent) => (stacked ? event.clientY : event.clientX);
  const move = (from: number, pixels: number) => onChange(clamp(from + pixels * perPixel(), min, max));

  function onPointerDown(event: PointerEvent) {
    event.preventDefault();
    event.currentTarget.setPointerCapture(event.pointerId);
    drag.current = { origin: position(event), value };
  }

  function onKeyDown(event: KeyboardEvent) {
    const pixels = KEY_PIXELS[event.key];
    if (!pixels) return;
    event.preventDefault();
    move(value, pixels);
  }

  return (
    <div
      role="separator"
      tabIndex={0}
      aria-label={label}
      aria-orientation={stacked ? "horizontal" : "vertical"}
      aria-valuenow={value}
      aria-valuemin={min}
      aria-valuemax={max}
      onPointerDown={onPointerDown}
      onPointerMove={(event) => drag.current && move(drag.current.value, position(event) - drag.current.origin)}
      onLostPointerCapture={() => (drag.current = null)}
      onKeyDown={onKeyDown}
      className={clsx(
        "relative z-10 shrink-0 touch-none bg-line transition-colors after:absolute hover:bg-accent active:bg-accent",
        stacked
          ? "h-px cursor-row-resize after:inset-x-0 after:-inset-y-[3px]"
          : "w-px cursor-col-resize after:-inset-x-[3px] after:inset-y-0",
      )}
    />
  );
}

const PANE = "flex min-h-0 min-w-0 flex-col overflow-hidden";

interface SidePaneProps extends Range {
  /** The edge of the parent at which the pane stands: of a flex row, or for "bottom" of a flex column. */
  side: "left" | "right" | "bottom";
  size: number;
  onResize: (size: number) => void;
  className?: string;
  children: ReactNode;
}

/** A pane sized in pixels, with its divider. In a narrow window it gives way, down to `min`. */
export function SidePane({ side, size, onResize, className, children, ...range }: SidePaneProps) {
  const stacked = side === "bottom";
  const divider = (
    <Divider
      {...range}
      value={size}
      onChange={(next) => onResize(Math.round(next))}
      perPixel={() => (side === "left" ? 1 : -1)}
      stacked={stacked}
    />
  );
  return (
    <>
      {side !== "left" && divider}
      <div
        className={clsx(PANE, className)}
        style={{ flex: `0 1 ${size}px`, [stacked ? "minHeight" : "minWidth"]: range.min }}
      >
        {children}
      </div>
      {side === "left" && divider}
    </>
  );
}

interface SplitPaneProps extends Range {
  /** The first pane's share, from 0 to 1, as are `min` and `max`. */
  ratio: number;
  onResize: (ratio: number) => void;
  first: ReactNode;
  second: ReactNode;
  /** Shows one pane alone. The other stays mounted and keeps its state. */
  only?: "first" | "second";
  stacked?: boolean;
  className?: string;
}

/** Two panes that share their parent in proportion. */
export function SplitPane({ ratio, onResize, first, second, only, stacked, className, ...range }: SplitPaneProps) {
  const frame = useRef<HTMLDivElement>(null);
  const perPixel = () => 1 / (frame.current?.[stacked ? "clientHeight" : "clientWidth"] || 1);
  return (
    <div ref={frame} className={clsx("flex min-h-0 min-w-0 flex-1", stacked && "flex-col", className)}>
      <div hidden={only === "second"} className={PANE} style={{ flex: only ? 1 : ratio }}>
        {first}
      </div>
      {!only && <Divider {...range} value={ratio} onChange={onResize} perPixel={perPixel} stacked={stacked} />}
      <div hidden={only === "first"} className={PANE} style={{ flex: only ? 1 : 1 - ratio }}>
        {second}
      </div>
    </div>
  );
}
