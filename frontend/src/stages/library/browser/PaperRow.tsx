import { FileClock, FileQuestion, FileText, NotebookPen, Target } from "lucide-react";
import { memo } from "react";
import { shortAuthors } from "@/lib/byline";
import type { LibraryPaper } from "@/native/library";
import { Badge, cx } from "@/ui";
import type { Sort } from "../model/papers";

interface Column {
  key: Sort["key"];
  label: string;
  /** The width, and how narrow a table drops the column. */
  className: string;
  /** A first click on the heading sorts these from the highest down. */
  numeric?: boolean;
  text: (paper: LibraryPaper) => string | number | null;
}

const day = new Intl.DateTimeFormat("zh-CN", { year: "numeric", month: "2-digit", day: "2-digit" });

export const TITLE_CELL = "flex min-w-0 flex-1 items-center gap-2 pr-2 pl-3";

/** The columns after the title. */
export const COLUMNS: Column[] = [
  { key: "authors", label: "作者", className: "w-[19%]", text: (paper) => shortAuthors(paper.authors) },
  { key: "year", label: "年份", className: "w-15", numeric: true, text: (paper) => paper.year },
  { key: "venue", label: "发表载体", className: "w-[15%] @max-xl:hidden", text: (paper) => paper.venue },
  {
    key: "citations",
    label: "被引",
    className: "w-16 @max-4xl:hidden",
    numeric: true,
    text: (paper) => paper.citation_count || null,
  },
  {
    key: "updated",
    label: "更新",
    className: "w-22 @max-2xl:hidden",
    numeric: true,
    text: (paper) => day.format(paper.updated_at * 1000),
  },
];

function fileState({ pdf_path, is_indexed }: LibraryPaper) {
  if (!pdf_path) return { Icon: FileQuestion, label: "仅题录", colour: "text-faint/70" };
  if (!is_indexed) return { Icon: FileClock, label: "PDF 待索引", colour: "text-warning" };
  return { Icon: FileText, label: "已建立页级索引", colour: "text-accent" };
}

interface PaperRowProps {
  paper: LibraryPaper;
  index: number;
  selected: boolean;
  isCursor: boolean;
  inProject: boolean;
  roomy: boolean;
}

export const rowElementId = (index: number) => `paper-row-${index}`;

/** Has no handlers of its own: the table finds the row from the event, so unchanged rows are never rendered again. */
export const PaperRow = memo(function PaperRow({ paper, index, selected, isCursor, inProject, roomy }: PaperRowProps) {
  const { Icon, label, colour } = fileState(paper);
  return (
    <div
      role="row"
      id={rowElementId(index)}
      aria-rowindex={index + 1}
      aria-selected={selected}
      draggable
      className={cx(
        "flex h-full cursor-default items-center border-b border-line/60 select-none",
        selected ? "bg-accent-soft" : "hover:bg-hover",
        isCursor && "ring-accent/50 ring-inset group-focus-visible/rows:ring-1",
      )}
    >
      <div role="gridcell" className={TITLE_CELL}>
        <span title={label}>
          <Icon aria-label={label} className={cx("size-3.5", colour)} />
        </span>
        <div className="min-w-0 flex-1">
          <div className={cx("truncate", roomy && "font-medium")}>{paper.title}</div>
          {roomy && <SecondLine paper={paper} />}
        </div>
        {paper.notes.trim() && <NotebookPen aria-label="有精读笔记" className="size-3 text-faint" />}
        {inProject && <Target aria-label="属于当前课题" className="size-3 text-accent" />}
      </div>
      {COLUMNS.map(({ key, className, text }) => (
        <div
          key={key}
          role="gridcell"
          className={cx("shrink-0 truncate px-2 text-xs text-muted tabular-nums", className)}
        >
          {text(paper)}
        </div>
      ))}
    </div>
  );
});

function SecondLine({ paper }: { paper: LibraryPaper }) {
  return (
    <div className="mt-0.5 flex items-center gap-1 overflow-hidden text-xs text-faint">
      {paper.tags.slice(0, 3).map((tag, index) => (
        <Badge key={index}>{tag}</Badge>
      ))}
      <span className="truncate">{paper.abstract_text.slice(0, 200) || paper.doi}</span>
    </div>
  );
}
