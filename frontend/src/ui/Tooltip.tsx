import { Tooltip as Primitive } from "radix-ui";
import type { ReactElement, ReactNode } from "react";

export type Side = "top" | "right" | "bottom" | "left";

interface TooltipProps {
  content: ReactNode;
  side?: Side;
  children: ReactElement;
}

/** A hint for its one child, shown on hover and on keyboard focus. */
export function Tooltip({ content, side = "bottom", children }: TooltipProps) {
  if (!content) return children;
  return (
    <Primitive.Root>
      <Primitive.Trigger
        asChild
        // A closing menu or dialog hands the focus back; that is no request for a hint.
        onFocus={(event) => event.currentTarget.matches(":focus-visible") || event.preventDefault()}
      >
        {children}
      </Primitive.Trigger>
      <Primitive.Portal>
        <Primitive.Content
          side={side}
          sideOffset={6}
          collisionPadding={8}
          className="pointer-events-none z-60 max-w-80 animate-appear rounded-md bg-ink px-2 py-1 text-xs wrap-anywhere text-surface"
        >
          {content}
        </Primitive.Content>
      </Primitive.Portal>
    </Primitive.Root>
  );
}
