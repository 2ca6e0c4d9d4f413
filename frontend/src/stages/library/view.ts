// What the library stage is showing. It lives outside the components so that actions and hand-offs can steer it.

import { create } from "zustand";
import type { LibraryPaper } from "@/native/library";
import type { PdfTarget } from "@/pdf";
import { storedLibraryDensity, type LibraryDensity } from "@/storage/preferences";
import type { FilterId, Scope, Sort } from "./model/papers";
import { NO_SELECTION, type Selection } from "./model/selection";

export type LibraryDialog =
  | { kind: "quickAdd" | "onlineSearch" | "zotero" }
  | { kind: "metadata" | "download"; paper: LibraryPaper }
  | { kind: "snowball" | "matrix" | "crossQuestions"; papers: LibraryPaper[] };

interface View {
  scope: Scope;
  filter: FilterId;
  sort: Sort;
  query: string;
  searchIn: "records" | "fulltext";
  density: LibraryDensity;
  selection: Selection;
  reading: { paperId: string; target: PdfTarget | null } | null;
  dialog: LibraryDialog | null;
}

export const useView = create<View>(() => ({
  scope: { kind: "all" },
  filter: "all",
  sort: { key: "updated", descending: true },
  query: "",
  searchIn: "records",
  density: storedLibraryDensity.read(),
  selection: NO_SELECTION,
  reading: null,
  dialog: null,
}));

export const setView = useView.setState;

export const showDialog = (dialog: LibraryDialog) => setView({ dialog });
export const hideDialog = () => setView({ dialog: null });

export function showScope(scope: Scope) {
  setView({ scope, selection: NO_SELECTION, reading: null });
}

export function openReader(paperId: string, target: PdfTarget | null = null) {
  setView({ reading: { paperId, target }, dialog: null });
}

export function setDensity(density: LibraryDensity) {
  setView({ density });
  storedLibraryDensity.write(density);
}
