// The page's first frame, with the rail and the header. The start-up benchmark reads its mark, and work that this frame
// does not show waits until it is drawn rather than delay it: the code of lists and notices among it.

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

/** Loads code that the first frame can do without, once that frame is drawn. */
export function afterFirstFrame<Module>(load: () => Promise<Module>): () => Promise<Module> {
  return () => firstFrameDrawn.then(load);
}
