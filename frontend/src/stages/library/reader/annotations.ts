// A paper's highlights, notes and bookmarks, as the reader holds them.

import { useCallback, useMemo, useRef, useState } from "react";
import { createQueue } from "@/lib/queue";
import { useLoad } from "@/lib/useLoad";
import { isFiniteNumber, isRecord, parseJson } from "@/lib/values";
import { deleteAnnotation, listAnnotations, upsertAnnotation, type PdfAnnotation } from "@/native/library";
import type { PageRect } from "@/pdf";
import { reportError } from "@/ui";

export const MARKER_COLOURS = [
  { colour: "#ffd43b", name: "黄色" },
  { colour: "#69db7c", name: "绿色" },
  { colour: "#74c0fc", name: "蓝色" },
  { colour: "#ff8787", name: "红色" },
] as const;
export const DEFAULT_COLOUR = MARKER_COLOURS[0].colour;

export interface Annotation extends Pick<PdfAnnotation, "id" | "pageNum" | "kind" | "quote" | "note" | "color"> {
  rects: PageRect[];
  translated?: string;
}

export type AnnotationDraft = Pick<Annotation, "pageNum" | "kind"> & Partial<Annotation>;

function isRect(value: unknown): value is PageRect {
  return isRecord(value) && [value.x, value.y, value.width, value.height].every(isFiniteNumber);
}

function fromStored({ id, pageNum, kind, quote, note, color, rectsJson }: PdfAnnotation): Annotation {
  const shape = parseJson(rectsJson);
  const { rects, translated }: Record<string, unknown> = isRecord(shape) ? shape : {};
  return {
    id,
    pageNum,
    kind,
    quote,
    note,
    color,
    rects: Array.isArray(rects) ? rects.filter(isRect) : [],
    translated: typeof translated === "string" ? translated : undefined,
  };
}

function toStored(paperId: string, { rects, translated, quote = "", note = "", ...rest }: AnnotationDraft) {
  const rectsJson = rects?.length ? JSON.stringify({ version: 1, rects, translated }) : undefined;
  return { ...rest, paperId, quote, note, rectsJson };
}

const inReadingOrder = (a: Annotation, b: Annotation) =>
  a.pageNum - b.pageNum || (a.rects[0]?.y ?? 0) - (b.rects[0]?.y ?? 0);

export function useAnnotations(paperId: string) {
  const stored = useLoad(useCallback(() => listAnnotations(paperId), [paperId]));
  /** What has been saved since the list was loaded, by id; null for what has been deleted. */
  const written = useRef(new Map<string, Annotation | null>());
  const [changes, setChanges] = useState<ReadonlyMap<string, Annotation | null>>(new Map());
  const [inOrder] = useState(createQueue);
  const record = (id: string, annotation: Annotation | null) =>
    setChanges(new Map(written.current.set(id, annotation)));

  const list = useMemo(() => {
    const unchanged = (stored.value ?? []).filter(({ id }) => !changes.has(id)).map(fromStored);
    return [...unchanged, ...changes.values()].filter((annotation) => annotation !== null).sort(inReadingOrder);
  }, [stored.value, changes]);

  async function write(draft: AnnotationDraft): Promise<Annotation> {
    const saved = fromStored(await upsertAnnotation(toStored(paperId, draft)));
    record(saved.id, saved);
    return saved;
  }

  /** The core replaces a whole annotation, so a change is laid over its newest state; a deleted one stays deleted. */
  function update(annotation: Annotation, change: Partial<Annotation>) {
    return inOrder(async () => {
      const newest = written.current.get(annotation.id);
      if (newest !== null) await write({ ...(newest ?? annotation), ...change });
    });
  }

  return {
    list,
    loading: stored.loading,
    error: stored.error,
    retry: stored.retry,
    update,
    /** A failure is shown and gives nothing. */
    add: (draft: AnnotationDraft) => write(draft).catch((error: unknown) => reportError("保存批注失败", error)),
    remove: (id: string) =>
      inOrder(() => deleteAnnotation(id).then(() => record(id, null))).catch((error: unknown) =>
        reportError("删除批注失败", error),
      ),
  };
}

export type Annotations = ReturnType<typeof useAnnotations>;
