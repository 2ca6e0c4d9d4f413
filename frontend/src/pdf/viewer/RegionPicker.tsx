import { useState, type PointerEvent } from "react";
import { clamp } from "@/lib/values";
import { boundingRect, rectStyle, type PageRect } from "../geometry";

/** Anything smaller is a click that slipped. */
const MIN_SIDE = 0.008;

function cornerAt({ clientX, clientY, currentTarget }: PointerEvent): PageRect {
  const frame = currentTarget.getBoundingClientRect();
  const x = clamp((clientX - frame.left) / frame.width, 0, 1);
  const y = clamp((clientY - frame.top) / frame.height, 0, 1);
  return { x, y, width: 0, height: 0 };
}

/** Covers a page and lets the user drag a rectangle on it. */
export function RegionPicker({ onPick }: { onPick: (rect: PageRect) => void }) {
  const [corners, setCorners] = useState<[PageRect, PageRect] | null>(null);

  function start(event: PointerEvent) {
    if (event.button !== 0) return;
    event.preventDefault();
    event.currentTarget.setPointerCapture(event.pointerId);
    setCorners([cornerAt(event), cornerAt(event)]);
  }

  function finish(event: PointerEvent) {
    if (!corners) return;
    const rect = boundingRect([corners[0], cornerAt(event)]);
    setCorners(null);
    if (rect.width > MIN_SIDE && rect.height > MIN_SIDE) onPick(rect);
  }

  return (
    <div
      className="absolute inset-0 cursor-crosshair touch-none select-none"
      onPointerDown={start}
      onPointerMove={(event) => corners && setCorners([corners[0], cornerAt(event)])}
      onPointerUp={finish}
      onPointerCancel={() => setCorners(null)}
    >
      {corners && (
        <div
          className="absolute border border-accent-solid bg-accent-solid/10"
          style={rectStyle(boundingRect(corners))}
        />
      )}
    </div>
  );
}
