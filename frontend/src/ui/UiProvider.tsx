import { Tooltip } from "radix-ui";
import { useSyncExternalStore, type ReactNode } from "react";
import { afterFirstFrame } from "./firstFrame";
import { freePlace, NOTICE_MARGIN, visibleControls, type NoticePlace } from "./noticePlace";
import { onDemand } from "./onDemand";
import { QuestionHost } from "./questions";

interface ToastOptions {
  description?: string;
  action?: { label: string; onClick: () => void };
}

const ERROR_TOAST_MS = 8000;
const TOAST_WIDTH = 356;
const TOAST_GAP = 8;
/** Above and below a notice's text. */
const TOAST_PADDING = 18;
/** Of a notice's title, and of its description, as the notice's width holds them. */
const LINE = { characters: 22, height: 20 };
const DESCRIPTION_LINE = { characters: 30, height: 16 };
const MAX_LINES = 6;

let place: NoticePlace = { right: NOTICE_MARGIN, bottom: NOTICE_MARGIN };
const placeListeners = new Set<() => void>();

const linesOf = (text: string, { characters, height }: typeof LINE) =>
  Math.min(MAX_LINES, Math.ceil(text.length / characters)) * height;

/** Moves the stack of notices, with room for one more, to where it covers no control of the screen shown now. */
function makeRoom(text: string, { description = "" }: ToastOptions = {}) {
  const notices = document.querySelector("[data-sonner-toaster]");
  const shown = [...(notices?.querySelectorAll("[data-sonner-toast]") ?? [])];
  const newest = TOAST_PADDING + linesOf(text, LINE) + linesOf(description, DESCRIPTION_LINE);
  const height = shown.reduce((sum, notice) => sum + notice.getBoundingClientRect().height + TOAST_GAP, newest);
  const view = { width: window.innerWidth, height: window.innerHeight };
  const next = freePlace(visibleControls(notices), view, { width: TOAST_WIDTH, height });
  if (next.right === place.right && next.bottom === place.bottom) return;
  place = next;
  placeListeners.forEach((listener) => listener());
}

function followPlace(listener: () => void) {
  placeListeners.add(listener);
  return () => void placeListeners.delete(listener);
}

const usePlace = () => useSyncExternalStore(followPlace, () => place);

type Sonner = typeof import("sonner").toast;

/** Notices wait for their code, which the first frame does not; the host shows those made before it was there. */
const loadSonner = () => import("sonner").then(({ toast }) => toast);

const notice =
  (show: (sonner: Sonner, text: string, options?: ToastOptions) => unknown) =>
  (text: string, options?: ToastOptions): void => {
    makeRoom(text, options);
    void loadSonner().then((sonner) => show(sonner, text, options));
  };

/** Passing notices, where they cover no control. An error stays longer, since it has to be read. */
export const toast = {
  success: notice((sonner, text, options) => sonner.success(text, options)),
  info: notice((sonner, text, options) => sonner.info(text, options)),
  error: notice((sonner, text, options) => sonner.error(text, { duration: ERROR_TOAST_MS, ...options })),
};

const Toasts = onDemand(
  afterFirstFrame(() => import("./Toasts")),
  () => null,
);

/** Mounted once around the application: hosts tooltips, toasts and awaited questions. */
export function UiProvider({ children }: { children: ReactNode }) {
  const offset = usePlace();
  return (
    <Tooltip.Provider delayDuration={450} disableHoverableContent>
      {children}
      <QuestionHost />
      <Toasts offset={offset} gap={TOAST_GAP} />
    </Tooltip.Provider>
  );
}
