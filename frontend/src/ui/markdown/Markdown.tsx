import { clsx } from "clsx";
import { memo, type ReactNode } from "react";
import { onDemand } from "../onDemand";

const Renderer = onDemand<MarkdownProps>(
  () => import("./Renderer"),
  ({ text }) => <p className="whitespace-pre-wrap">{text}</p>,
);

/** Pieces of the running text that the caller draws itself, such as citation marks that can be clicked. */
export interface InlineMarks {
  /** Must have the global flag. */
  pattern: RegExp;
  render: (text: string) => ReactNode;
}

/** Draws a link whose address starts with "#". */
export type RenderAnchor = (address: string, label: ReactNode) => ReactNode;

export interface MarkdownProps {
  text: string;
  /** Keep its identity stable: a new object parses the text again. */
  marks?: InlineMarks;
  renderAnchor?: RenderAnchor;
  className?: string;
}

/**
 * Markdown with tables and maths, from any source: HTML in it is shown as text and no image is fetched. The parser
 * loads with the first text and the typesetter with the first formula.
 */
export const Markdown = memo(function Markdown({ className, ...content }: MarkdownProps) {
  return (
    <div className={clsx("prose min-w-0", className)}>
      <Renderer {...content} />
    </div>
  );
});
