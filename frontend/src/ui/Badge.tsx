import { clsx } from "clsx";
import type { LucideIcon } from "lucide-react";
import type { ComponentProps, ReactNode } from "react";

export type Tone = "neutral" | "accent" | "success" | "warning" | "danger";

export const TONE_TEXT: Record<Tone, string> = {
  neutral: "text-muted",
  accent: "text-accent",
  success: "text-success",
  warning: "text-warning",
  danger: "text-danger",
};

export const TONE_GROUND: Record<Tone, string> = {
  neutral: "bg-hover",
  accent: "bg-accent-soft",
  success: "bg-success-soft",
  warning: "bg-warning-soft",
  danger: "bg-danger-soft",
};

type BadgeProps = ComponentProps<"span"> & { tone?: Tone; icon?: LucideIcon };

/** A short state, tag or count. */
export function Badge({ tone = "neutral", icon: Icon, className, children, ...rest }: BadgeProps) {
  return (
    <span
      className={clsx(
        "inline-flex h-[18px] shrink-0 items-center gap-1 rounded px-1.5 text-2xs font-medium whitespace-nowrap",
        TONE_GROUND[tone],
        TONE_TEXT[tone],
        className,
      )}
      {...rest}
    >
      {Icon && <Icon className="size-3" />}
      {children}
    </span>
  );
}

type StatusDotProps = ComponentProps<"span"> & { tone?: Tone; pulse?: boolean };

export function StatusDot({ tone = "neutral", pulse, className, ...rest }: StatusDotProps) {
  return (
    <span
      className={clsx(
        "inline-block size-1.5 shrink-0 rounded-full bg-current",
        TONE_TEXT[tone],
        pulse && "animate-pulse",
        className,
      )}
      {...rest}
    />
  );
}

export function Kbd({ children, className }: { children: ReactNode; className?: string }) {
  return (
    <kbd className={clsx("rounded border bg-canvas px-1 font-sans text-2xs whitespace-nowrap text-faint", className)}>
      {children}
    </kbd>
  );
}
