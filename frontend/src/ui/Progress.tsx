import { clsx } from "clsx";
import { LoaderCircle } from "lucide-react";
import { clamp } from "@/lib/values";
import { Tooltip } from "./Tooltip";

export function Spinner({ className }: { className?: string }) {
  return <LoaderCircle aria-hidden className={clsx("animate-spin", className)} />;
}

const toPercent = (fraction: number) => Math.round(clamp(fraction, 0, 1) * 100);

/** `value` runs from 0 to 1; without one the bar only shows that work goes on. */
export function ProgressBar({ value, label, className }: { value?: number; label: string; className?: string }) {
  const percent = value === undefined ? undefined : toPercent(value);
  return (
    <div
      role="progressbar"
      aria-label={label}
      aria-valuenow={percent}
      className={clsx("h-1 overflow-hidden rounded-full bg-pressed", className)}
    >
      <div
        className={clsx(
          "h-full rounded-full bg-accent-solid",
          percent === undefined ? "animate-sweep" : "transition-[width]",
        )}
        style={{ width: `${percent ?? 33}%` }}
      />
    </div>
  );
}

/** How full something is, from 0 to 1, as a small ring that warns near the top. `label` is its tooltip. */
export function Gauge({ value, label }: { value: number; label: string }) {
  const percent = toPercent(value);
  const colour = percent >= 90 ? "stroke-danger" : percent >= 70 ? "stroke-warning" : "stroke-accent";
  return (
    <Tooltip content={label} side="top">
      <span
        role="meter"
        aria-label={label}
        aria-valuenow={percent}
        className="inline-flex shrink-0 items-center gap-1 text-2xs text-faint tabular-nums"
      >
        <svg viewBox="0 0 16 16" fill="none" strokeWidth={2.5} className="size-3.5 -rotate-90">
          <circle cx={8} cy={8} r={6} className="stroke-line-strong" />
          <circle cx={8} cy={8} r={6} pathLength={100} strokeDasharray={`${percent} 100`} className={colour} />
        </svg>
        {percent}%
      </span>
    </Tooltip>
  );
}
