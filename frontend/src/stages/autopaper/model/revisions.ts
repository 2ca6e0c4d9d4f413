// The revision queue: regions marked on the PDF, each with what is wanted there and the source line behind it.

import { createStore } from "zustand";
import { errorText } from "@/lib/errors";
import { isSynctexMissingError, synctexEdit } from "@/native/latex";
import type { PageRect, PdfRegion } from "@/pdf";

export interface Revision {
  id: string;
  page: number;
  rect: PageRect;
  quote: string;
  imageUrl: string;
  note: string;
  /** The file is relative to the workspace. */
  source?: { file: string; line: number };
  /** Why there is no source line. */
  unlocated?: string;
}

const MAX_QUOTE = 300;

export function synctexFailure(error: unknown): string {
  if (isSynctexMissingError(error)) return "未安装 SyncTeX，可在写作舱中安装";
  return errorText(error).replace(/^SYNCTEX_\w+: /, "");
}

export class RevisionQueue {
  readonly store = createStore(() => ({ revisions: [] as Revision[] }));

  /** `relative` gives a source file's path in the workspace. */
  async add({ page, rect, point, text, imageUrl }: PdfRegion, pdfPath: string, relative: (file: string) => string) {
    const revision = {
      id: crypto.randomUUID(),
      page,
      rect,
      imageUrl,
      quote: text.trim().slice(0, MAX_QUOTE),
      note: "",
    };
    this.store.setState(({ revisions }) => ({ revisions: [...revisions, revision] }));
    try {
      const { file, line } = await synctexEdit(pdfPath, page, point.x, point.y);
      this.change(revision.id, { source: { file: relative(file), line } });
    } catch (error) {
      this.change(revision.id, { unlocated: synctexFailure(error) });
    }
  }

  change(id: string, change: Partial<Revision>) {
    this.store.setState(({ revisions }) => ({
      revisions: revisions.map((revision) => (revision.id === id ? { ...revision, ...change } : revision)),
    }));
  }

  remove(gone: Revision[]) {
    const ids = gone.map(({ id }) => id);
    this.store.setState(({ revisions }) => ({ revisions: revisions.filter(({ id }) => !ids.includes(id)) }));
  }
}
