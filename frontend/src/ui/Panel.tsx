// The parts of a side panel or a panel's top: the toolbar, section headings and navigation rows.

import { clsx } from "clsx";
import type { LucideIcon } from "lucide-react";
import type { ComponentProps, ReactNode } from "react";

/** The strip at the top of a panel. All are equally high, so their borders line up across a stage. */
export function Toolbar({ className, ...rest }: ComponentProps<"div">) {
  return <div className={clsx("flex h-10 min-w-0 shrink-0 items-center gap-1 border-b px-2", className)} {...rest} />;
}

export function ToolbarDivider() {
  return <span aria-hidden className="mx-1 h-4 w-px shrink-0 bg-line" />;
}

interface SectionLabelProps {
  actions?: ReactNode;
  className?: string;
  children: ReactNode;
}

/** The small heading over a group in a side panel. */
export function SectionLabel({ actions, className, children }: SectionLabelProps) {
  return (
    <div className={clsx("flex h-7 shrink-0 items-center gap-0.5", className)}>
      <h3 className="flex-1 truncate text-xs font-medium text-faint">{children}</h3>
      {actions}
    </div>
  );
}

interface NavItemProps extends ComponentProps<"button"> {
  icon?: LucideIcon;
  active?: boolean;
  /** A count or a state at the right. */
  trailing?: ReactNode;
}

/** A row of a side panel that chooses what the stage shows. */
export function NavItem({ icon: Icon, active, trailing, className, children, ...rest }: NavItemProps) {
  return (
    <button
      type="button"
      aria-current={active || undefined}
      className={clsx(
        "flex h-7 w-full min-w-0 shrink-0 items-center gap-2 rounded-md px-2 text-left",
        active ? "bg-accent-soft font-medium text-accent" : "text-ink hover:bg-hover",
        className,
      )}
      {...rest}
    >
      {Icon && <Icon className={clsx("size-3.5", !active && "text-muted")} />}
      <span className="flex-1 truncate">{children}</span>
      {trailing !== undefined && <span className="text-xs font-normal text-faint tabular-nums">{trailing}</span>}
    </button>
  );
}
