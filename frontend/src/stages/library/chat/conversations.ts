// Conversations with the reading agents. They live outside the components, so an answer goes on arriving after its
// panel has closed. A paper's conversation has the paper's id as its key and is stored; the others last for the session.

import { create } from "zustand";
import { errorText } from "@/lib/errors";
import { isRecord } from "@/lib/values";
import { completeChat, embed, streamChat } from "@/native/chat";
import { searchChunks, type LibraryPaper } from "@/native/library";
import { verifyDoi } from "@/native/literature";
import { extractPageTexts } from "@/pdf";
import { deleteReaderChats, loadReaderChat, saveReaderChat } from "@/storage/readerChats";
import type { EvidenceAnchor } from "../agents/citations";
import { runLiteratureMatrixAgent } from "../agents/matrixAgent";
import { runPaperReaderAgent, WARNING_SIGN, type QuotedPassage, type ReaderRequest } from "../agents/readerAgent";
import type { Run, Services } from "../agents/services";

const services: Services = { completeChat, streamChat, embed, searchChunks, verifyDoi, extractPageTexts };

export interface Message {
  role: "user" | "assistant";
  content: string;
  quote?: QuotedPassage;
  images?: string[];
  anchors?: EvidenceAnchor[];
  evidencePages?: number[];
  verifiedDois?: string[];
}

interface Conversation {
  messages: Message[];
  /** The answer that is being written. */
  pending: { answer: Message; status: string; stop: () => void } | null;
}

const EMPTY: Conversation = { messages: [], pending: null };

const useConversations = create<Record<string, Conversation>>(() => ({}));
const conversationAt = (key: string) => useConversations.getState()[key] ?? EMPTY;

/** Undefined until a stored conversation has been loaded, or a first question asked. */
export const useConversation = (key: string) => useConversations((all) => all[key]);

export function conversationKey(kind: "questions" | "matrix", papers: readonly LibraryPaper[]): string {
  return [kind, ...papers.map(({ id }) => id).sort()].join("\n");
}

function isMessage(item: unknown): item is Message {
  return isRecord(item) && (item.role === "user" || item.role === "assistant") && typeof item.content === "string";
}

export async function loadConversation(paperId: string) {
  const messages = await loadReaderChat(paperId, isMessage);
  useConversations.setState((all) => (all[paperId] ? all : { [paperId]: { messages, pending: null } }));
}

export function clearConversation(key: string) {
  conversationAt(key).pending?.stop();
  useConversations.setState({ [key]: EMPTY });
  void deleteReaderChats([key]);
}

interface Progress {
  onStatus: (status: string) => void;
  onAnswer: (change: Partial<Message>) => void;
}

/** Runs one turn after `messages`, and gives the conversation as it then is; null when it was cleared meanwhile. */
async function takeTurn(
  key: string,
  messages: Message[],
  answerWith: (run: Run, progress: Progress) => Promise<string>,
) {
  const abort = new AbortController();
  let pending: NonNullable<Conversation["pending"]> = {
    answer: { role: "assistant", content: "" },
    status: "正在检索原文证据…",
    stop: () => abort.abort(),
  };
  const isCurrent = () => conversationAt(key).pending?.stop === pending.stop;
  const publish = (change: Partial<typeof pending>) => {
    pending = { ...pending, ...change };
    if (isCurrent()) useConversations.setState({ [key]: { messages, pending } });
  };
  useConversations.setState({ [key]: { messages, pending } });

  const content = await answerWith(
    { services, signal: abort.signal },
    {
      onStatus: (status) => publish({ status }),
      onAnswer: (part) => publish({ answer: { ...pending.answer, ...part } }),
    },
  ).catch((error: unknown) => `${pending.answer.content}\n\n${WARNING_SIGN} 生成失败: ${errorText(error)}`.trim());

  if (!isCurrent()) return null;
  const finished = [...messages, { ...pending.answer, content }];
  useConversations.setState({ [key]: { messages: finished, pending: null } });
  return finished;
}

export type Question = Pick<ReaderRequest, "papers" | "question" | "wholePaper" | "quote" | "images" | "extraContext">;

export async function askAboutPapers(key: string, question: Question) {
  const history = conversationAt(key).messages;
  const asked: Message = { role: "user", content: question.question, quote: question.quote, images: question.images };
  const store = (messages: Message[] | null) =>
    void (messages && key === question.papers[0]?.id && saveReaderChat(key, messages));
  store([...history, asked]);
  store(
    await takeTurn(key, [...history, asked], (run, { onStatus, onAnswer }) =>
      runPaperReaderAgent(run, {
        ...question,
        history,
        onStatus,
        onText: (content) => onAnswer({ content }),
        onAnchors: (anchors) => onAnswer({ anchors }),
        onEvidencePages: (evidencePages) => onAnswer({ evidencePages }),
        onVerifiedDois: (verifiedDois) => onAnswer({ verifiedDois }),
      }),
    ),
  );
}

/** A new matrix replaces the last one of these papers. */
export function buildMatrix(papers: LibraryPaper[], aspect: string) {
  return takeTurn(conversationKey("matrix", papers), [], (run, { onAnswer }) =>
    runLiteratureMatrixAgent(run, { papers, aspect, onText: (content) => onAnswer({ content }) }),
  );
}
