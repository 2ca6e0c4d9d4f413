import { clsx } from "clsx";
import { ChevronRight } from "lucide-react";
import { useState, type ReactNode } from "react";

interface DisclosureProps {
  title: ReactNode;
  className?: string;
  children: ReactNode;
}

/** A line that unfolds. Its content is not rendered while it is folded. */
export function Disclosure({ title, className, children }: DisclosureProps) {
  const [open, setOpen] = useState(false);
  return (
    <div className={className}>
      <button
        type="button"
        aria-expanded={open}
        className="flex min-h-6 w-full items-center gap-1 rounded text-left text-xs text-muted hover:text-ink"
        onClick={() => setOpen(!open)}
      >
        <ChevronRight className={clsx("size-3.5 text-faint transition-transform", open && "rotate-90")} />
        {title}
      </button>
      {open && children}
    </div>
  );
}
