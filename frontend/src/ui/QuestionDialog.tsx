// The dialog that asks one queued question: a confirmation, or a line of text to type.

import { useState } from "react";
import { Button } from "./Button";
import { Dialog } from "./Dialog";
import { Field, Input } from "./Fields";
import { answer, type Question } from "./questions";

export default function QuestionDialog(question: Question) {
  const { options } = question;
  const field = "label" in options ? options : null;
  const [text, setText] = useState(field?.initial ?? "");
  const value = text.trim();
  const problem = value ? field?.validate?.(value) : null;
  const ready = !field || (value !== "" && !problem);

  return (
    <Dialog
      size="sm"
      title={options.title}
      description={options.message}
      onClose={() => answer(question, null)}
      onSubmit={() => ready && answer(question, value)}
      footer={
        <>
          <Button onClick={() => answer(question, null)}>{options.cancelLabel ?? "取消"}</Button>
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
