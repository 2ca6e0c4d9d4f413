// One paper of the result pool.

import { ArrowUpRight, BookOpen, FolderPlus, ThumbsDown } from "lucide-react";
import { useState } from "react";
import { webAddress } from "@/agent/model/evidence";
import { openPaperInReader } from "@/app/state/handoffs";
import { findInLibrary, usePapers } from "@/app/state/papers";
import { useActiveProject } from "@/app/state/projects";
import { byline } from "@/lib/byline";
import { openExternalUrl } from "@/native/plugins";
import { attempt, Badge, Checkbox, cx, IconButton } from "@/ui";
import { useExploration } from "./exploration";
import type { PoolPaper } from "./pool";

/** A selected paper is also a positive seed of the snowball, and an unrelated one a negative seed. */
export type Mark = "selected" | "unrelated";

interface PaperCardProps {
  paper: PoolPaper;
  /** An answer of the agent cites it. */
  cited: boolean;
  mark: Mark | undefined;
  onMark: (mark: Mark | undefined) => void;
}

export function PaperCard({ paper, cited, mark, onMark }: PaperCardProps) {
  const exploration = useExploration();
  const [unfolded, setUnfolded] = useState(false);
  const paperId = usePapers(({ papers }) => findInLibrary(papers, paper)?.id);
  const inProject = useActiveProject()?.assignedPaperIds.includes(paperId ?? "");
  const { projectId } = exploration.project;
  const address = webAddress(paper);
  const unrelated = mark === "unrelated";
  return (
    <article
      aria-label={paper.title}
      className={cx(
        "mx-2 mt-2 flex gap-2.5 rounded-lg border bg-surface py-2.5 pr-2 pl-3",
        mark === "selected" && "border-accent",
      )}
    >
      <Checkbox
        aria-label={`选择 ${paper.title}`}
        className="h-5"
        checked={mark === "selected"}
        onChange={(on) => onMark(on ? "selected" : undefined)}
      />
      <div className="min-w-0 flex-1 space-y-1">
        <h3 className={cx("font-medium wrap-anywhere select-text", unrelated && "text-faint line-through")}>
          {paper.title}
        </h3>
        <p className="truncate text-xs text-muted">{byline(paper)}</p>
        {paper.abstract_text && (
          <button
            type="button"
            aria-expanded={unfolded}
            onClick={() => setUnfolded(!unfolded)}
            className="block text-left text-xs wrap-anywhere text-faint hover:text-muted"
          >
            <span className={cx(!unfolded && "line-clamp-2")}>{paper.abstract_text}</span>
          </button>
        )}
        <div className="flex items-end">
          <div className="flex min-w-0 flex-1 flex-wrap gap-1 py-0.75">
            {paper.is_retracted && <Badge tone="danger">已撤稿</Badge>}
            {paperId && <Badge tone="success">{inProject ? "已在项目" : "已在文献库"}</Badge>}
            {cited && <Badge tone="accent">回答引用</Badge>}
            {paper.relation && <Badge>{paper.relation}</Badge>}
            {paper.citation_count > 0 && <Badge>被引 {paper.citation_count.toLocaleString()}</Badge>}
            {paper.pdf_url && <Badge>开放获取</Badge>}
          </div>
          <IconButton
            icon={ThumbsDown}
            size="sm"
            label="与主题无关（作为负种子）"
            active={unrelated}
            onClick={() => onMark(unrelated ? undefined : "unrelated")}
          />
          {address && (
            <IconButton
              icon={ArrowUpRight}
              size="sm"
              label="打开原文页面"
              onClick={() => attempt("打开链接失败", () => openExternalUrl(address))}
            />
          )}
          {paperId && inProject ? (
            <IconButton
              icon={BookOpen}
              size="sm"
              label="阅读全文"
              onClick={() => openPaperInReader({ projectId, paperId, fetchFulltext: true })}
            />
          ) : (
            <IconButton
              icon={FolderPlus}
              size="sm"
              label="将这篇加入项目"
              onClick={() => exploration.addToProject([paper])}
            />
          )}
        </div>
      </div>
    </article>
  );
}
