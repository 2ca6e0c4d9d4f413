// One of a few choices, shown as a card. It is a real radio button, so the arrow keys move through its group.

import type { ReactNode } from "react";
import { cx } from "@/ui";

interface ChoiceCardProps {
  group: string;
  checked: boolean;
  onChoose: () => void;
  className?: string;
  children: ReactNode;
}

export function ChoiceCard({ group, checked, onChoose, className, children }: ChoiceCardProps) {
  return (
    <label
      className={cx(
        "relative block min-w-0 cursor-pointer rounded-lg border px-3 py-2 outline-accent transition-colors has-focus-visible:outline-2",
        checked ? "border-accent bg-accent-soft" : "hover:bg-hover",
        className,
      )}
    >
      <input type="radio" name={group} checked={checked} onChange={onChoose} className="sr-only" />
      {children}
    </label>
  );
}
