// The first frame with the rail and the header. The start-up benchmark reads its mark, and work that this frame does
// not show waits until it is drawn rather than delay it.

let drawn: () => void;

export const firstFrameDrawn = new Promise<void>((resolve) => (drawn = resolve));

/** A timer set in an animation frame runs once that frame is drawn. */
export function markFirstFrame() {
  requestAnimationFrame(() =>
    setTimeout(() => {
      performance.mark("frame-drawn");
      drawn();
    }),
  );
}
