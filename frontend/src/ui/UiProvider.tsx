import { CircleAlert, CircleCheck, Info } from "lucide-react";
import { Tooltip } from "radix-ui";
import type { ReactNode } from "react";
import { toast as sonner, Toaster } from "sonner";
import { QuestionHost } from "./questions";

interface ToastOptions {
  description?: string;
  action?: { label: string; onClick: () => void };
}

const ERROR_TOAST_MS = 8000;

/** Passing notices. An error stays longer, since it has to be read. */
export const toast = {
  success: (text: string, options?: ToastOptions) => void sonner.success(text, options),
  info: (text: string, options?: ToastOptions) => void sonner.info(text, options),
  error: (text: string, options?: ToastOptions) => void sonner.error(text, { duration: ERROR_TOAST_MS, ...options }),
};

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

/** Mounted once around the application: hosts tooltips, toasts and awaited questions. */
export function UiProvider({ children }: { children: ReactNode }) {
  return (
    <Tooltip.Provider delayDuration={450} disableHoverableContent>
      {children}
      <QuestionHost />
      <Toaster
        position="bottom-right"
        offset={16}
        expand
        gap={8}
        containerAriaLabel="通知"
        icons={TOAST_ICONS}
        toastOptions={{ unstyled: true, classNames: TOAST_CLASSES }}
      />
    </Tooltip.Provider>
  );
}
