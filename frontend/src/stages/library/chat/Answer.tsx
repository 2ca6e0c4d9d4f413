import { BadgeCheck } from "lucide-react";
import { memo, useDeferredValue, useMemo } from "react";
import type { LibraryPaper } from "@/native/library";
import { containsQuote, type PdfTarget } from "@/pdf";
import { Badge, Banner, Markdown, Tooltip, type InlineMarks } from "@/ui";
import { PAGE_MARK, pagesInMark } from "../agents/citations";
import { WARNING_SIGN } from "../agents/readerAgent";
import { openReader } from "../view";
import type { Message } from "./conversations";

type Sources = Pick<Message, "anchors" | "evidencePages"> & { papers: LibraryPaper[] };

/** The agents append their warnings as paragraphs of their own, after the answer. */
const WARNING_START = new RegExp(`(?:^|\\n\\n)(?:> )?${WARNING_SIGN} (?=[^\\n]*(?:$|\\n\\n(?:> )?${WARNING_SIGN}))`);
const CHIP = "mx-0.5 rounded px-1 py-px font-sans text-2xs";

/** Among several papers a mark names its own by a few words of the title. Only a paper with a PDF has pages. */
function paperOfMark(mark: string, papers: LibraryPaper[]): LibraryPaper | undefined {
  if (papers.length === 1) return papers[0];
  const name = mark.slice(1).split(/[,，]/)[0]!;
  const named = papers.filter((paper) => paper.pdf_path && containsQuote(paper.title, name));
  return named.length === 1 ? named[0] : undefined;
}

function PageMark({ mark, papers, anchors, evidencePages }: Sources & { mark: string }) {
  const [{ page, evidenceId } = { page: 0 }] = pagesInMark(mark);
  const paper = paperOfMark(mark, papers);
  const label = mark.slice(1, -1);
  if (evidencePages && !evidencePages.includes(page)) {
    return <span className={`${CHIP} bg-warning-soft text-warning`}>{label}</span>;
  }
  if (!paper?.pdf_path) return <span className={`${CHIP} bg-hover text-muted`}>{label}</span>;

  const onPage = anchors?.filter((anchor) => anchor.page === page) ?? [];
  const quote = (evidenceId ? onPage.find(({ id }) => id === evidenceId) : onPage[0])?.text;
  const target: PdfTarget = { page, quote };
  return (
    <Tooltip side="top" content={quote ? <span className="line-clamp-6">{quote}</span> : `跳到第 ${page} 页`}>
      <button
        type="button"
        className={`${CHIP} bg-accent-soft font-medium text-accent hover:bg-accent/20`}
        onClick={() => openReader(paper.id, { ...target })}
      >
        {label}
      </button>
    </Tooltip>
  );
}

/** An agent's answer, in which each page mark leads to its passage. */
export const Answer = memo(function Answer({ message, papers }: { message: Message; papers: LibraryPaper[] }) {
  const { anchors, evidencePages, verifiedDois } = message;
  // A fast stream must not wait for each of its pieces to be typeset.
  const [text = "", ...warnings] = useDeferredValue(message.content).split(WARNING_START);
  const marks = useMemo<InlineMarks>(
    () => ({ pattern: PAGE_MARK, render: (mark) => <PageMark {...{ mark, papers, anchors, evidencePages }} /> }),
    [papers, anchors, evidencePages],
  );
  return (
    <>
      <Markdown text={text} marks={marks} />
      {warnings.map((warning, index) => (
        <Banner key={index} tone="warning" className="mt-2">
          <Markdown text={warning} />
        </Banner>
      ))}
      {verifiedDois?.map((doi) => (
        <Badge key={doi} tone="success" icon={BadgeCheck} className="mt-2 mr-1">
          已核验 {doi}
        </Badge>
      ))}
    </>
  );
});
