// Where passing notices go. Every stage has controls along its edges, at the top, at the bottom or down a side pane,
// so no one corner suits them all: notices take the free place nearest the window's bottom right corner.

export interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

interface Size {
  width: number;
  height: number;
}

/** From the window's right and bottom edges to the stack's. */
export interface NoticePlace {
  right: number;
  bottom: number;
}

/** Notices keep this far from the window's edges and from any control. */
export const NOTICE_MARGIN = 16;
const CLEARANCE = 6;
const STEP = 16;

/** What a notice must not cover: the controls, and the status bars, whose news it would hide. */
const CONTROLS = [
  "button",
  "footer",
  "a[href]",
  "input",
  "select",
  "textarea",
  "[contenteditable='true']",
  "[contenteditable='']",
  ...["button", "checkbox", "menuitem", "option", "radio", "slider", "switch", "tab"].map((role) => `[role=${role}]`),
].join(", ");

const overlaps = (a: Box, b: Box) =>
  a.left < b.right + CLEARANCE &&
  b.left < a.right + CLEARANCE &&
  a.top < b.bottom + CLEARANCE &&
  b.top < a.bottom + CLEARANCE;

/**
 * The place nearest the bottom right corner where a stack of `size` overlaps none of `controls` within `view`; the
 * corner itself when there is none.
 */
export function freePlace(controls: Box[], view: Size, size: Size): NoticePlace {
  const places: NoticePlace[] = [];
  for (let right = NOTICE_MARGIN; right + size.width + NOTICE_MARGIN <= view.width; right += STEP) {
    for (let bottom = NOTICE_MARGIN; bottom + size.height + NOTICE_MARGIN <= view.height; bottom += STEP) {
      places.push({ right, bottom });
    }
  }
  const distance = ({ right, bottom }: NoticePlace) => Math.hypot(right, bottom);
  places.sort((a, b) => distance(a) - distance(b));
  const boxOf = ({ right, bottom }: NoticePlace): Box => ({
    left: view.width - right - size.width,
    top: view.height - bottom - size.height,
    right: view.width - right,
    bottom: view.height - bottom,
  });
  const free = places.find((place) => !controls.some((control) => overlaps(boxOf(place), control)));
  return free ?? { right: NOTICE_MARGIN, bottom: NOTICE_MARGIN };
}

/** The controls and status bars that the user can see now. A stage that is not shown is inert, and notices are no controls. */
export function visibleControls(notices: Element | null): Box[] {
  const view = { left: 0, top: 0, right: window.innerWidth, bottom: window.innerHeight };
  return [...document.querySelectorAll(CONTROLS)].flatMap((element) => {
    if (element.closest("[inert]") || notices?.contains(element)) return [];
    const box = element.getBoundingClientRect();
    const shown = box.width > 0 && box.height > 0 && overlaps(box, view);
    return shown ? [box] : [];
  });
}
