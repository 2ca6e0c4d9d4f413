// Questions that code can await: `await confirm(…)` and `await askText(…)`. They queue and show one at a time.

import { create } from "zustand";
import { onDemand } from "./onDemand";

export interface ConfirmOptions {
  title: string;
  message?: string;
  confirmLabel?: string;
  cancelLabel?: string;
  /** For what cannot be undone: the button is red and the focus starts on "cancel". */
  danger?: boolean;
}

export interface AskTextOptions extends ConfirmOptions {
  label: string;
  initial?: string;
  placeholder?: string;
  /** Returns what is wrong with the trimmed text, if anything. */
  validate?: (text: string) => string | null | undefined;
}

export interface Question {
  id: number;
  options: ConfirmOptions | AskTextOptions;
  resolve: (answer: string | null) => void;
}

const useQueue = create<{ questions: Question[] }>(() => ({ questions: [] }));
let nextId = 0;

function ask(options: Question["options"]): Promise<string | null> {
  return new Promise((resolve) => {
    useQueue.setState(({ questions }) => ({ questions: [...questions, { id: nextId++, options, resolve }] }));
  });
}

export async function confirm(options: ConfirmOptions): Promise<boolean> {
  return (await ask(options)) !== null;
}

/** The trimmed, non-empty text the user typed, or null when they cancelled. */
export function askText(options: AskTextOptions): Promise<string | null> {
  return ask(options);
}

/** Takes a question off the queue and gives its asker the answer, null for "cancelled". */
export function answer({ id, resolve }: Question, result: string | null) {
  useQueue.setState(({ questions }) => ({ questions: questions.filter((question) => question.id !== id) }));
  resolve(result);
}

/** The dialog's code comes with the first question. */
const QuestionDialog = onDemand(
  () => import("./QuestionDialog"),
  () => null,
);

export function QuestionHost() {
  const question = useQueue((state) => state.questions[0]);
  return question ? <QuestionDialog key={question.id} {...question} /> : null;
}
