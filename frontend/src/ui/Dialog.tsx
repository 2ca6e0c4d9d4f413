import { clsx } from "clsx";
import { X } from "lucide-react";
import { Dialog as Primitive } from "radix-ui";
import { useState, type ReactNode } from "react";
import { isComposing } from "./keyboard";

const WIDTHS = { sm: "w-105", md: "w-140", lg: "w-190", xl: "w-270" };

interface DialogProps {
  /** May be left out by a dialog that is mounted only while it shows. */
  open?: boolean;
  onClose: () => void;
  title: string;
  description?: ReactNode;
  size?: keyof typeof WIDTHS;
  /** The buttons, the main one last. */
  footer?: ReactNode;
  /** Makes the dialog a form: called for Enter in a field and for a button of type "submit". */
  onSubmit?: () => void;
  /** Only the frame, near the top of the window, with the title for screen readers alone. */
  bare?: boolean;
  /** Replaces the body's padding and scrolling. */
  bodyClassName?: string;
  children?: ReactNode;
}

/** A modal dialog. It never outgrows the window: its body scrolls. */
export function Dialog({ open = true, ...props }: DialogProps) {
  return open ? <OpenDialog {...props} /> : null;
}

function OpenDialog(props: DialogProps) {
  const { onClose, title, description, size = "md", onSubmit, bare, children } = props;
  const [opener] = useState(() => document.activeElement);
  return (
    <Primitive.Root open onOpenChange={onClose}>
      <Primitive.Portal>
        <Primitive.Overlay
          className={clsx(
            "fixed inset-0 z-50 flex animate-appear justify-center bg-scrim p-6",
            bare ? "items-start pt-[14vh]" : "items-center",
          )}
        >
          <Primitive.Content
            aria-modal="true"
            {...(!description && { "aria-describedby": undefined })}
            onEscapeKeyDown={(event) => isComposing(event) && event.preventDefault()}
            // A stray click beside a form must not throw away what was typed.
            onInteractOutside={(event) => onSubmit && event.preventDefault()}
            onCloseAutoFocus={(event) => {
              event.preventDefault();
              if (opener instanceof HTMLElement && document.activeElement === document.body) opener.focus();
            }}
            className={clsx(
              "relative flex max-h-full max-w-full flex-col overflow-hidden rounded-xl border bg-surface shadow-float outline-none",
              WIDTHS[size],
            )}
          >
            {bare ? (
              <>
                <Primitive.Title className="sr-only">{title}</Primitive.Title>
                {children}
              </>
            ) : (
              <Layout {...props} />
            )}
          </Primitive.Content>
        </Primitive.Overlay>
      </Primitive.Portal>
    </Primitive.Root>
  );
}

function Layout({ title, description, footer, onSubmit, bodyClassName, children }: DialogProps) {
  const Frame = onSubmit ? "form" : "div";
  return (
    <>
      <header className="shrink-0 pt-4 pr-12 pb-3 pl-5">
        <Primitive.Title className="text-[15px] leading-6 font-semibold wrap-anywhere">{title}</Primitive.Title>
        {description && (
          <Primitive.Description className="mt-1 wrap-anywhere whitespace-pre-line text-muted">
            {description}
          </Primitive.Description>
        )}
      </header>
      <Frame
        className="flex min-h-0 flex-col"
        onSubmit={(event) => {
          if (!onSubmit) return;
          event.preventDefault();
          event.stopPropagation();
          onSubmit();
        }}
      >
        {children && (
          <div className={clsx("min-h-0", bodyClassName ?? "overflow-y-auto px-5 pt-1 pb-5")}>{children}</div>
        )}
        {footer && (
          <footer className="flex shrink-0 items-center justify-end gap-2 border-t bg-canvas px-5 py-3">
            {footer}
          </footer>
        )}
      </Frame>
      {/* Last in the tab order, so that the first field takes the focus. */}
      <Primitive.Close
        aria-label="关闭"
        className="absolute top-3.5 right-3.5 grid size-7 place-items-center rounded-md text-muted hover:bg-hover"
      >
        <X />
      </Primitive.Close>
    </>
  );
}
