// The library stage: the table of papers, and over it the reader while a paper is open.
//
//   model/    sorting, filtering, selection and reference formats, as plain functions
//   actions/  everything that changes the library, and the menus that offer it
//   agents/   question answering, the comparison matrix and the citation check; no DOM, services passed in
//   browser/, details/, dialogs/, reader/, chat/   the views

import { useEffect } from "react";
import type { StageProps } from "@/app/stages";
import { libraryScopeRequests, readerRequests, useHandoff, type ReaderRequest } from "@/app/state/handoffs";
import { reloadPapers, usePapers } from "@/app/state/papers";
import { cx, toast } from "@/ui";
import { reloadCollections } from "./actions/collections";
import { downloadPdfs } from "./actions/fulltext";
import { Browser } from "./browser/Browser";
import { Dialogs } from "./dialogs/Dialogs";
import { JobList } from "./JobList";
import { Reader } from "./reader/Reader";
import { openReader, setView, showScope, useView } from "./view";

async function openRequested({ paperId, fetchFulltext, locate }: ReaderRequest) {
  const find = () => usePapers.getState().papers.find(({ id }) => id === paperId);
  // The agent's tools add papers without the page hearing of it.
  if (!find()) await reloadPapers();
  const paper = find();
  if (!paper) return toast.error("文献库中没有这篇文献");
  openReader(paperId, locate?.page ? { page: locate.page, quote: locate.quote } : null);
  if (fetchFulltext && !paper.pdf_path) await downloadPdfs([paper]);
}

export default function LibraryStage({ active, project }: StageProps) {
  const reading = useView((view) => view.reading);
  const paper = usePapers(({ papers }) => reading && papers.find(({ id }) => id === reading.paperId));

  useEffect(() => void (active && reloadCollections()), [active]);
  useHandoff(readerRequests, openRequested);
  useHandoff(libraryScopeRequests, (kind) => {
    showScope({ kind });
    setView({ filter: "all", query: "" });
  });

  return (
    <>
      <div className="relative min-h-0 flex-1">
        {/* The table keeps its layout, and so its scroll position, under the reader. */}
        <div inert={Boolean(paper)} className={cx("absolute inset-0 flex", paper && "invisible")}>
          <Browser project={project} />
        </div>
        {paper && <Reader key={paper.id} {...{ paper, project, active }} target={reading?.target ?? null} />}
      </div>
      <JobList />
      <Dialogs />
    </>
  );
}
