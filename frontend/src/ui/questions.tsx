// Questions that code can await: `await confirm(…)` and `await askText(…)`. They queue and show one at a time.

import { useState } from "react";
import { create } from "zustand";
import { Button } from "./Button";
import { Dialog } from "./Dialog";
import { Field, Input } from "./Fields";

interface ConfirmOptions {
  title: string;
  message?: string;
  confirmLabel?: string;
  cancelLabel?: string;
  /** For what cannot be undone: the button is red and the focus starts on "cancel". */
  danger?: boolean;
}

interface AskTextOptions extends ConfirmOptions {
  label: string;
  initial?: string;
  placeholder?: string;
  /** Returns what is wrong with the trimmed text, if anything. */
  validate?: (text: string) => string | null | undefined;
}

interface Question {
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

export function QuestionHost() {
  const question = useQueue((state) => state.questions[0]);
  return question ? <QuestionDialog key={question.id} {...question} /> : null;
}

function QuestionDialog({ id, options, resolve }: Question) {
  const field = "label" in options ? options : null;
  const [text, setText] = useState(field?.initial ?? "");
  const value = text.trim();
  const problem = value ? field?.validate?.(value) : null;
  const ready = !field || (value !== "" && !problem);

  function answer(result: string | null) {
    useQueue.setState(({ questions }) => ({ questions: questions.filter((question) => question.id !== id) }));
    resolve(result);
  }

  return (
    <Dialog
      size="sm"
      title={options.title}
      description={options.message}
      onClose={() => answer(null)}
      onSubmit={() => ready && answer(value)}
      footer={
        <>
          <Button onClick={() => answer(null)}>{options.cancelLabel ?? "取消"}</Button>
          <Button
            type="submit"
            variant={options.danger ? "danger" : "primary"}
            disabled={!ready}
            autoFocus={!field && !options.danger}
          >
            {options.confirmLabel ?? "确定"}
          </Button>
        </>
      }
    >
      {field && (
        <Field label={field.label} error={problem}>
          <Input value={text} placeholder={field.placeholder} onChange={(event) => setText(event.target.value)} />
        </Field>
      )}
    </Dialog>
  );
}
