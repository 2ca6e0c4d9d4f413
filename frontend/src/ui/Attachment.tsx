import { X } from "lucide-react";
import type { ReactNode } from "react";
import { IconButton } from "./Button";

/** Something that goes with the next message. `label` names the button that takes it away. */
export function Attachment({
  label,
  onRemove,
  children,
}: {
  label: string;
  onRemove: () => void;
  children: ReactNode;
}) {
  return (
    <span className="flex max-w-full items-center gap-1 rounded-md bg-hover pl-1.5 text-xs text-muted">
      {children}
      <IconButton icon={X} size="sm" label={label} onClick={onRemove} />
    </span>
  );
}
