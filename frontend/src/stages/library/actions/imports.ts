// Every way into the library. What comes in is also filed where the user is looking: a collection, or the project.

import { findInLibrary, putPapers, usePapers } from "@/app/state/papers";
import { activeProject, assignProjectPapers } from "@/app/state/projects";
import { baseName } from "@/lib/paths";
import { unique } from "@/lib/values";
import {
  importBibtex,
  importEnwRis,
  importPdf,
  paperInputFromSearch,
  syncZotero,
  upsertPaper,
  type LibraryPaper,
} from "@/native/library";
import type { NerithPaper } from "@/native/literature";
import { pickFiles, readPickedFile, type FileFilter } from "@/native/plugins";
import { reportError, toast } from "@/ui";
import { countBibtexEntries, decodeExport } from "../model/references";
import { useView } from "../view";
import { linkPapers, reloadCollections } from "./collections";
import { indexOrExplain, PDF_FILES, readPdf } from "./fulltext";
import { runJob, titleOf, type Outcome } from "./jobs";
import { enrichFromPdf, hasPoorMetadata, lookUp } from "./metadata";

type Receive = (papers: LibraryPaper[]) => Promise<Outcome[]>;

/** Takes stored papers in, for the place that is open when the import starts. */
function receiver(): Receive {
  const { scope } = useView.getState();
  const project = activeProject();

  async function file(ids: string[]) {
    if (scope.kind === "project" && project) await assignProjectPapers(project.projectId, ids, true);
    if (scope.kind === "collection") await linkPapers(scope.id, ids, true).finally(reloadCollections);
  }

  return async (papers) => {
    const known = new Set(usePapers.getState().papers.map(({ id }) => id));
    const outcomes = papers.map(({ id, title }): Outcome => {
      if (known.has(id)) return { state: "updated", name: title, note: "库中已有，已合并题录" };
      known.add(id);
      return { state: "added", name: title };
    });
    putPapers(papers);
    await file(unique(papers.map(({ id }) => id))).catch((error) => reportError("文献已入库，但归类失败", error));
    return outcomes;
  };
}

export async function importPdfFiles() {
  const receive = receiver();
  await runJob(
    "导入 PDF",
    await pickFiles({ title: "导入 PDF", filters: PDF_FILES }),
    baseName,
    async (path, context) => {
      // Read first, so that a file that cannot be opened leaves no entry behind.
      const text = await readPdf(path, context);
      const paper = await importPdf(path);
      await receive([paper]);
      const indexed = await indexOrExplain(paper.id, text);
      context.onStep("正在联网补全题录");
      const enriched = hasPoorMetadata(paper) && (await enrichFromPdf(paper, text, context.signal).catch(() => null));
      return {
        state: "added",
        name: baseName(path),
        note: `${indexed}；${enriched ? "题录已联网补全" : "题录待补全"}`,
      };
    },
  );
}

interface ExportRead {
  papers: LibraryPaper[];
  skipped: number;
  reason: string;
}

async function importExports(title: string, filter: FileFilter, read: (text: string) => Promise<ExportRead>) {
  const receive = receiver();
  await runJob(title, await pickFiles({ title, filters: [filter] }), baseName, async (path) => {
    const text = decodeExport(await readPickedFile(path));
    if (!text.trim()) throw new Error("文件为空，或其中没有可识别的文字");
    const { papers, skipped, reason } = await read(text);
    const left: Outcome = { state: "skipped", name: baseName(path), note: `${skipped} 个${reason}`, count: skipped };
    return [...(await receive(papers)), ...(skipped > 0 ? [left] : [])];
  });
}

export function importBibtexFiles() {
  return importExports("导入 BibTeX", { name: "BibTeX Files", extensions: ["bib", "txt"] }, async (text) => {
    const papers = await importBibtex(text);
    toast.success(`成功导入 ${papers.length} 条 BibTeX 文献`);
    return { papers, skipped: countBibtexEntries(text) - papers.length, reason: "条目缺少标题或格式不完整" };
  });
}

export function importEndNoteFiles() {
  const filter = { name: "EndNote / RIS", extensions: ["ris", "enw", "txt"] };
  return importExports("导入 EndNote / RIS", filter, async (text) => {
    const { papers, skippedCount } = await importEnwRis(text);
    return { papers, skipped: skippedCount, reason: "记录缺少标题" };
  });
}

/** Without a path the database is looked for in its usual place. */
export function importZotero(path: string | null, useBbt: boolean) {
  const receive = receiver();
  return runJob("同步 Zotero", [path ?? "zotero.sqlite"], baseName, async () => {
    const { papers, collectionsCount, bbtUsed, bbtWarning } = await syncZotero(path, useBbt);
    await reloadCollections();
    const summary = `${collectionsCount} 个分组${bbtUsed ? "，已采用 Better BibTeX 引用键" : ""}`;
    return [
      ...(bbtWarning ? [{ state: "skipped", name: "Better BibTeX", note: bbtWarning, count: 0 } as const] : []),
      { state: "done", name: "Zotero 文献库", note: summary, count: 0 },
      ...(await receive(papers)),
    ];
  });
}

/** Storing a known paper again would replace the user's tags and edits, so it is only filed. */
async function addFound(found: NerithPaper, receive: Receive): Promise<Outcome> {
  const known = findInLibrary(usePapers.getState().papers, found);
  await receive([known ?? (await upsertPaper(paperInputFromSearch(found)))]);
  if (known) return { state: "skipped", name: found.title, note: "已在文献库中" };
  return { state: "added", name: found.title, note: found.is_retracted ? "注意：该文献已被撤稿" : undefined };
}

export function addFoundPapers(found: NerithPaper[]) {
  const receive = receiver();
  return runJob("添加文献", found, titleOf, (paper) => addFound(paper, receive));
}

/** Each text is a DOI, an arXiv id or an exact title. */
export function quickAdd(texts: string[]) {
  const receive = receiver();
  return runJob("快速添加", texts, String, async (text, { signal }) => addFound(await lookUp(text, signal), receive));
}
