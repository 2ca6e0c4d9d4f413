// A calm diff: removed words struck through in red, added ones underlined in green, the rest as it was.

import { cx } from "@/ui";
import type { DiffToken } from "./agents/diff";

export function DiffText({ tokens, className }: { tokens: DiffToken[]; className?: string }) {
  return (
    <p className={cx("text-sm leading-relaxed whitespace-pre-wrap", className)}>
      {tokens.map((token, index) =>
        token.removed ? (
          <del key={index} className="rounded-sm bg-danger-soft text-danger decoration-danger/60">
            {token.value}
          </del>
        ) : token.added ? (
          <ins key={index} className="rounded-sm bg-success-soft text-success no-underline">
            {token.value}
          </ins>
        ) : (
          <span key={index}>{token.value}</span>
        ),
      )}
    </p>
  );
}
