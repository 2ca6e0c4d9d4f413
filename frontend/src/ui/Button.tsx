import { clsx } from "clsx";
import type { LucideIcon } from "lucide-react";
import type { ComponentProps } from "react";
import { Spinner } from "./Progress";
import { Tooltip, type Side } from "./Tooltip";

const BASE =
  "inline-flex shrink-0 items-center justify-center gap-1.5 rounded-md whitespace-nowrap transition-colors disabled:opacity-45";

const VARIANTS = {
  primary: "bg-accent-solid font-medium text-white outline-offset-1 enabled:hover:bg-accent-solid/88",
  secondary: "border border-line-strong bg-surface text-ink shadow-card enabled:hover:bg-canvas",
  soft: "bg-accent-soft font-medium text-accent enabled:hover:bg-accent/20",
  ghost: "text-muted enabled:hover:bg-hover enabled:hover:text-ink aria-expanded:bg-hover",
  danger: "bg-danger-solid font-medium text-white outline-offset-1 enabled:hover:bg-danger-solid/88",
};

const SIZES = {
  sm: { text: "h-6 px-2 text-xs", square: "size-6", icon: "size-3.5" },
  md: { text: "h-7 px-2.5 text-sm", square: "size-7", icon: "size-4" },
  lg: { text: "h-9 px-4 text-sm", square: "size-9", icon: "size-4" },
};

export interface ButtonProps extends ComponentProps<"button"> {
  variant?: keyof typeof VARIANTS;
  size?: keyof typeof SIZES;
  icon?: LucideIcon;
  /** Shows a spinner in place of the icon and takes no clicks. */
  busy?: boolean;
  /** Makes it a toggle and tells its state; while on it is drawn soft. */
  active?: boolean;
}

export function Button(props: ButtonProps) {
  const {
    variant = "secondary",
    size = "md",
    icon: Icon,
    busy,
    active,
    disabled,
    className,
    children,
    ...rest
  } = props;
  return (
    <button
      type="button"
      aria-pressed={active}
      disabled={disabled || busy}
      className={clsx(BASE, VARIANTS[active ? "soft" : variant], SIZES[size].text, className)}
      {...rest}
    >
      {busy ? <Spinner className="size-3.5" /> : Icon && <Icon className="size-3.5" />}
      {children}
    </button>
  );
}

export interface IconButtonProps extends Omit<ButtonProps, "children"> {
  icon: LucideIcon;
  /** The tooltip and the accessible name. */
  label: string;
  tooltipSide?: Side;
}

export function IconButton(props: IconButtonProps) {
  const { variant = "ghost", size = "md", icon: Icon, label, active, busy, disabled, tooltipSide, ...rest } = props;
  return (
    <Tooltip content={label} side={tooltipSide}>
      <button
        type="button"
        aria-label={label}
        aria-pressed={active}
        disabled={disabled || busy}
        {...rest}
        className={clsx(BASE, VARIANTS[active ? "soft" : variant], SIZES[size].square, rest.className)}
      >
        {busy ? <Spinner className={SIZES[size].icon} /> : <Icon className={SIZES[size].icon} />}
      </button>
    </Tooltip>
  );
}
