import { clsx } from "clsx";
import { Popover as Primitive } from "radix-ui";
import type { ReactElement, ReactNode } from "react";
import type { Side } from "./Tooltip";

interface PopoverProps {
  trigger: ReactElement;
  /** The accessible name. */
  label: string;
  open?: boolean;
  onOpenChange?: (open: boolean) => void;
  align?: "start" | "center" | "end";
  side?: Side;
  /** Width and padding; the default suits a small form. */
  className?: string;
  children: ReactNode;
}

/** A small panel that hangs from a button. */
export function Popover(props: PopoverProps) {
  const { trigger, label, open, onOpenChange, align = "start", side, className = "w-72 p-3", children } = props;
  return (
    <Primitive.Root open={open} onOpenChange={onOpenChange}>
      <Primitive.Trigger asChild>{trigger}</Primitive.Trigger>
      <Primitive.Portal>
        <Primitive.Content
          aria-label={label}
          align={align}
          side={side}
          sideOffset={6}
          collisionPadding={8}
          className={clsx("floating max-h-(--radix-popper-available-height) overflow-y-auto", className)}
        >
          {children}
        </Primitive.Content>
      </Primitive.Portal>
    </Primitive.Root>
  );
}
