// A citation in the agent's answer. It opens the passage that a tool really returned for it.

import { ArrowUpRight, BookOpen } from "lucide-react";
import type { ReactNode } from "react";
import { openPaperInReader } from "@/app/state/handoffs";
import { Banner, Button, Popover, type RenderAnchor } from "@/ui";
import { useConversation, useToolCalls } from "../hooks";
import { findEvidence } from "../model/evidence";

export const renderCitation: RenderAnchor = (link, label) => <Citation link={link}>{label}</Citation>;

function Citation({ link, children }: { link: string; children: ReactNode }) {
  const trigger = (
    <button
      type="button"
      className="mx-0.5 rounded bg-accent-soft px-1.5 text-left text-xs text-accent hover:bg-accent/20"
    >
      {children}
    </button>
  );
  return (
    <Popover label="引用出处" trigger={trigger} className="w-96 space-y-2 p-3">
      <Source link={link} />
    </Popover>
  );
}

function Source({ link }: { link: string }) {
  const { projectId } = useConversation().project;
  const evidence = findEvidence(useToolCalls(), link);
  if (!evidence) return <Banner tone="warning">本会话的检索结果里没有这条出处，请自行核实。</Banner>;
  const { title, quote, page, paperId, url } = evidence;
  return (
    <>
      <p className="font-medium wrap-anywhere">{title}</p>
      <blockquote className="max-h-52 overflow-y-auto border-l-2 border-line-strong pl-2.5 text-xs wrap-anywhere text-muted">
        {quote || "该文献没有摘要。"}
      </blockquote>
      <div className="flex items-center gap-2 text-xs empty:hidden">
        {paperId && (
          <Button
            size="sm"
            icon={BookOpen}
            onClick={() => openPaperInReader({ projectId, paperId, fetchFulltext: true, locate: { page, quote } })}
          >
            {page ? `阅读第 ${page} 页` : "在阅读器中打开"}
          </Button>
        )}
        {url && (
          <a href={url} className="inline-flex items-center gap-0.5 text-accent hover:underline">
            原文页面 <ArrowUpRight className="size-3" />
          </a>
        )}
      </div>
    </>
  );
}
