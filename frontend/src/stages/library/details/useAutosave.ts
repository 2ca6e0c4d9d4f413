import { useCallback, useEffect, useRef, useState } from "react";
import { onCloseRequested } from "@/native/bridge";
import { reportError, useLatest } from "@/ui";

const PAUSE_MS = 700;

/**
 * The properties of a text area that saves itself: after a pause in typing, and before it loses the focus, goes away or
 * the window closes. A text that could not be saved stays in the field.
 */
export function useAutosave(stored: string, save: (text: string) => Promise<unknown>) {
  const [draft, setDraft] = useState<string | null>(null);
  const unsaved = useRef<string | null>(null);
  const saving = useRef(Promise.resolve(true));
  const latestSave = useLatest(save);

  const flush = useCallback(() => {
    async function saveUnsaved() {
      const text = unsaved.current;
      if (text === null) return true;
      try {
        await latestSave.current(text);
      } catch (error) {
        reportError("保存失败", error);
        return false;
      }
      if (unsaved.current === text) setDraft((unsaved.current = null));
      return true;
    }
    return (saving.current = saving.current.then(saveUnsaved));
  }, [latestSave]);

  useEffect(() => {
    if (draft === null) return;
    const timer = setTimeout(flush, PAUSE_MS);
    const stopGuarding = onCloseRequested(flush);
    return () => {
      clearTimeout(timer);
      stopGuarding();
    };
  }, [draft, flush]);
  useEffect(() => () => void flush(), [flush]);

  return {
    value: draft ?? stored,
    onChange: (event: { target: { value: string } }) => setDraft((unsaved.current = event.target.value)),
    onBlur: flush,
  };
}
