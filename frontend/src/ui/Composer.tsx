import { clsx } from "clsx";
import { ArrowUp, Square } from "lucide-react";
import type { ComponentProps, ReactNode } from "react";
import { IconButton } from "./Button";
import { redeliverPastedPicture } from "./clipboard";
import { isComposing } from "./keyboard";

interface ComposerProps extends Omit<ComponentProps<"textarea">, "onChange" | "onSubmit"> {
  value: string;
  onChange: (value: string) => void;
  onSubmit: () => void;
  /** The accessible name. */
  label: string;
  /** While an answer runs, the send button becomes the stop button. */
  busy?: boolean;
  onStop?: () => void;
  /** By default a message can be sent when it is not blank. */
  canSubmit?: boolean;
  /** Above the text: attachments and quotations. */
  header?: ReactNode;
  /** Left of the send button: options and gauges. */
  tools?: ReactNode;
}

const TEXT_BOX = "px-3 pt-2.5 pb-1 text-sm wrap-anywhere whitespace-pre-wrap";

/** The message box of every conversation. It grows with its text; Enter sends and Shift+Enter breaks the line. */
export function Composer(props: ComposerProps) {
  const { value, onChange, onSubmit, label, busy, onStop, canSubmit, header, tools, className, onKeyDown, ...rest } =
    props;
  const ready = !busy && !rest.disabled && (canSubmit ?? value.trim() !== "");
  return (
    <div className={clsx("control rounded-xl shadow-card", className)}>
      {header && <div className="flex flex-wrap gap-1.5 px-2.5 pt-2.5 empty:hidden">{header}</div>}
      <div className="relative">
        {/* An invisible copy of the text gives the box its height. */}
        <div aria-hidden className={clsx(TEXT_BOX, "invisible max-h-48 min-h-13.5 overflow-hidden")}>
          {value + "\n"}
        </div>
        <textarea
          aria-label={label}
          spellCheck={false}
          className={clsx(TEXT_BOX, "absolute inset-0 size-full resize-none outline-none disabled:opacity-50")}
          value={value}
          onChange={(event) => onChange(event.target.value)}
          onPasteCapture={(event) => redeliverPastedPicture(event.nativeEvent)}
          onKeyDown={(event) => {
            onKeyDown?.(event);
            if (event.defaultPrevented || event.key !== "Enter" || event.shiftKey || isComposing(event)) return;
            event.preventDefault();
            if (ready) onSubmit();
          }}
          {...rest}
        />
      </div>
      <div className="flex items-end gap-2 px-2 pb-2">
        <div className="flex min-h-7 min-w-0 flex-1 flex-wrap items-center gap-1">{tools}</div>
        {busy && onStop ? (
          <IconButton icon={Square} label="停止" variant="secondary" tooltipSide="top" onClick={() => onStop()} />
        ) : (
          <IconButton
            icon={ArrowUp}
            label="发送"
            variant="primary"
            tooltipSide="top"
            disabled={!ready}
            onClick={() => onSubmit()}
          />
        )}
      </div>
    </div>
  );
}
