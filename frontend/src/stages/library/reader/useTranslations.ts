import { useEffect, useRef, useState } from "react";
import { completeChat } from "@/native/chat";
import { reportError } from "@/ui";
import { TRANSLATE } from "../agents/prompts";
import type { Annotation, Annotations } from "./annotations";

async function translation(text: string, signal: AbortSignal): Promise<string> {
  const { content } = await completeChat(
    [
      { role: "system", content: TRANSLATE },
      { role: "user", content: text },
    ],
    { temperature: 0.2, taskProfile: "synthesis", signal },
  );
  if (!content.trim()) throw new Error("模型没有返回内容");
  return content.trim();
}

/** Translates the words of annotations and stores the result with them. Closing the reader stops what is under way. */
export function useTranslations(annotations: Annotations) {
  const [busyIds, setBusyIds] = useState<string[]>([]);
  const lifetime = useRef(new AbortController());
  useEffect(() => {
    const abort = (lifetime.current = new AbortController());
    return () => abort.abort();
  }, []);

  async function translate(annotation: Annotation) {
    const { id, quote } = annotation;
    const { signal } = lifetime.current;
    setBusyIds((ids) => [...ids, id]);
    try {
      await annotations.update(annotation, { translated: await translation(quote, signal) });
    } catch (error) {
      if (!signal.aborted) reportError("翻译失败", error);
    }
    setBusyIds((ids) => ids.filter((other) => other !== id));
  }

  return { busyIds, translate };
}

export type Translations = ReturnType<typeof useTranslations>;
