import type { LucideIcon } from "lucide-react";
import type { ReactNode } from "react";
import { cx } from "@/ui";

interface CardProps {
  icon: LucideIcon;
  title: string;
  tone?: "accent" | "warning";
  /** The buttons, the main one last. */
  actions?: ReactNode;
  children: ReactNode;
}

/** A decision that the transcript puts to the user. */
export function Card({ icon: Icon, title, tone = "accent", actions, children }: CardProps) {
  return (
    <section aria-label={title} className="my-1 overflow-hidden rounded-xl border bg-surface shadow-card">
      <h3 className="flex items-center gap-2 px-3.5 pt-3 font-medium">
        <Icon className={cx("size-4", tone === "warning" ? "text-warning" : "text-accent")} />
        {title}
      </h3>
      <div className="flex flex-col gap-3 px-3.5 py-3">{children}</div>
      {actions && <div className="flex flex-wrap justify-end gap-2 border-t bg-canvas px-3.5 py-2">{actions}</div>}
    </section>
  );
}
