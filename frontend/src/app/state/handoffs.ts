// Hand-offs between stages. The sender calls a function; the receiving stage takes the request with `useHandoff`.
// A request waits in its mailbox until then, because the receiver may not have been loaded yet.

import { useEffect, useEffectEvent } from "react";
import { createStore, type StoreApi } from "zustand";
import { toast } from "@/ui";
import type { PaperMetadata } from "@/native/literature";
import { goToStage, goToWriting, useNavigation } from "./navigation";
import { activeProject, setProjectDeck, setTaskPapers, taskPaperIds } from "./projects";
import { buildStructuredReviewDraftFromPapers } from "./reviewDraft";
import { rememberSlideProject } from "./slideProjects";

type Mailbox<Request> = StoreApi<{ request: Request | null }>;

const createMailbox = <Request>(): Mailbox<Request> => createStore(() => ({ request: null as Request | null }));

export interface ReaderRequest {
  /** The project in whose name the paper is opened; a request for any but the active one is dropped. */
  projectId: string;
  paperId: string;
  /** Look for an open-access PDF when the paper has none. */
  fetchFulltext?: boolean;
  /** The passage to show. */
  locate?: { page?: number; quote?: string };
}

export interface LatexProjectRequest {
  path: string;
  file: string;
  compiler: string | null;
}

export const readerRequests = createMailbox<ReaderRequest>();
export const libraryScopeRequests = createMailbox<"project" | "all">();
/** The ids of the papers that were just added to the workshop's materials. */
export const workshopMaterialRequests = createMailbox<string[]>();
export const latexProjectRequests = createMailbox<LatexProjectRequest>();
/** The ids of the papers that the slide stage is to present. */
export const slidePaperRequests = createMailbox<string[]>();

/** A document for the Word editor: a Markdown draft, or the bytes of a .docx file. */
export type WordDocumentRequest =
  { kind: "markdown"; title: string; markdown: string } | { kind: "docx"; fileName: string; bytes: Uint8Array };

export const wordDocumentRequests = createMailbox<WordDocumentRequest>();

/** Calls `receive` once for each request, including one that was sent before the component existed. */
export function useHandoff<Request>(mailbox: Mailbox<Request>, receive: (request: Request) => void) {
  const deliver = useEffectEvent(receive);
  useEffect(() => {
    const collect = () => {
      const { request } = mailbox.getState();
      if (request === null) return;
      mailbox.setState({ request: null });
      deliver(request);
    };
    collect();
    return mailbox.subscribe(collect);
  }, [mailbox]);
}

export function openPaperInReader(request: ReaderRequest) {
  if (request.projectId !== activeProject()?.projectId) return;
  readerRequests.setState({ request });
  goToStage("library");
}

/** Shows the library's table: the active project's papers, or all of them. */
export function openLibrary(scope: "project" | "all") {
  libraryScopeRequests.setState({ request: scope });
  goToStage("library");
}

export function sendPapersToWorkshop(paperIds: string[]) {
  const project = activeProject();
  if (!project) return;
  setTaskPapers(project.projectId, [...taskPaperIds(project.projectId), ...paperIds]);
  workshopMaterialRequests.setState({ request: paperIds });
  goToStage("autopaper");
}

export function sendToWordEditor(request: WordDocumentRequest) {
  wordDocumentRequests.setState({ request });
  goToWriting("word");
}

/**
 * In the Word mode the papers become a literature review to write on; a LaTeX manuscript cites from the whole
 * library, so there is nothing to carry over.
 */
export function sendPapersToWriter(papers: PaperMetadata[]) {
  if (useNavigation.getState().writingMode === "word") {
    const topic = `${activeProject()?.name ?? ""}文献综述`;
    sendToWordEditor({ kind: "markdown", title: topic, markdown: buildStructuredReviewDraftFromPapers(papers, topic) });
    return;
  }
  toast.info("打开或新建 LaTeX 稿件后，可从左侧 AI 助手引用文献库");
  goToStage("writer");
}

export function openLatexProject(request: LatexProjectRequest) {
  latexProjectRequests.setState({ request });
  goToStage("writer");
}

export interface ReviewManuscriptRequest {
  projectId: string;
  fileName: string;
  /** The .docx on disk, when it has been saved. */
  filePath: string | null;
  /** The .docx in base64, for a document that exists only in the editor. */
  docxBase64: string | null;
}

export const reviewManuscriptRequests = createMailbox<ReviewManuscriptRequest>();

/** Opens a Word manuscript in the review stage, for a check, polish or a rebuttal. */
export function sendManuscriptToReview(request: ReviewManuscriptRequest) {
  if (request.projectId !== activeProject()?.projectId) return;
  reviewManuscriptRequests.setState({ request });
  goToStage("review");
}

export function sendPapersToSlides(paperIds: string[]) {
  slidePaperRequests.setState({ request: paperIds });
  goToStage("ppt");
}

export interface PaperProjectRequest extends LatexProjectRequest {
  kind: "latex" | "ppt";
}

/** A LaTeX project opens in the writing stage; any other becomes the slide stage's, which starts on its deck. */
export function openPaperProject({ kind, ...project }: PaperProjectRequest) {
  if (kind === "latex") return openLatexProject(project);
  const researchProjectId = activeProject()?.projectId;
  rememberSlideProject(
    { workspace_dir: project.path, main_file: project.file, compiler: project.compiler, researchProjectId },
    true,
  );
  if (researchProjectId) void setProjectDeck(researchProjectId, project.path);
  goToStage("ppt");
}
