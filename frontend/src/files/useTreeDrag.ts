// Dragging a row of the file tree into a folder. It follows the pointer itself, since a native drag would also offer
// the row to other programs and to the editor.

import { useRef, useState, type ComponentProps, type PointerEvent } from "react";
import { isWithin, parentPath } from "@/lib/paths";

const DRAG_AFTER_PIXELS = 6;

/** The row being dragged, and the folder it would drop into; null where it cannot go. */
export interface TreeDrag {
  path: string;
  folder: string | null;
}

/** The empty text is the top of the tree. */
export const canMoveInto = (path: string, folder: string) => !isWithin(folder, path) && parentPath(path) !== folder;

const folderUnder = ({ clientX, clientY }: PointerEvent) =>
  document.elementFromPoint(clientX, clientY)?.closest<HTMLElement>("[data-drop-folder]")?.dataset.dropFolder;

/** Rows name themselves with `data-path`, and whatever takes a drop names its folder with `data-drop-folder`. */
export function useTreeDrag(onMove: ((path: string, folder: string) => void) | undefined) {
  const pressed = useRef<{ path: string; x: number; y: number }>(null);
  const [drag, setDrag] = useState<TreeDrag | null>(null);

  function end() {
    pressed.current = null;
    setDrag(null);
  }

  const handlers: ComponentProps<"div"> = {
    onPointerDown({ target, button, clientX, clientY }) {
      const path = (target as Element).closest<HTMLElement>("[data-path]")?.dataset.path;
      pressed.current = onMove && path && button === 0 ? { path, x: clientX, y: clientY } : null;
    },
    onPointerMove(event) {
      if (!pressed.current) return;
      const { path, x, y } = pressed.current;
      if (!drag && Math.hypot(event.clientX - x, event.clientY - y) < DRAG_AFTER_PIXELS) return;
      const folder = folderUnder(event);
      setDrag({ path, folder: folder !== undefined && canMoveInto(path, folder) ? folder : null });
    },
    onPointerUp() {
      if (drag && drag.folder !== null) onMove?.(drag.path, drag.folder);
      end();
    },
    onPointerLeave: end,
    onPointerCancel: end,
  };
  return { drag, handlers };
}
