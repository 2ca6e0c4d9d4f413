// Where the passing notices of `toast` show, in the design system's looks.

import { CircleAlert, CircleCheck, Info } from "lucide-react";
import { Toaster } from "sonner";
import type { NoticePlace } from "./noticePlace";

const TOAST_ICONS = {
  success: <CircleCheck className="text-success" />,
  info: <Info className="text-accent" />,
  error: <CircleAlert className="text-danger" />,
};

const TOAST_CLASSES = {
  toast:
    "pointer-events-none flex w-full items-start gap-2.5 rounded-lg border bg-raised px-3.5 py-2 font-sans text-sm text-ink shadow-float",
  // A notice lets clicks through to what it covers; an error stays while the pointer is on it.
  error: "pointer-events-auto!",
  icon: "mt-0.5",
  content: "min-w-0 flex-1",
  title: "line-clamp-6 wrap-anywhere",
  description: "line-clamp-6 text-xs wrap-anywhere whitespace-pre-line text-muted",
  actionButton: "pointer-events-auto shrink-0 font-medium text-accent hover:underline",
};

/** `offset` keeps the stack off the controls, as `toast` worked it out before each notice. */
export default function Toasts({ offset, gap }: { offset: NoticePlace; gap: number }) {
  return (
    <Toaster
      position="bottom-right"
      offset={offset}
      expand
      gap={gap}
      containerAriaLabel="通知"
      icons={TOAST_ICONS}
      toastOptions={{ unstyled: true, classNames: TOAST_CLASSES }}
    />
  );
}
