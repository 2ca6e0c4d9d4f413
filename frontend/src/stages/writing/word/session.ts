// The open Word document: where it came from, the package it was opened from, whether it has unsaved changes, and the
// actions on it. A document opened from a file is always saved into that file's own package, so that what the
// editor cannot show stays in the file. The page's own reader and writer stand in only when the core answers that
// it could not import or export.

import type { Editor, JSONContent } from "@tiptap/core";
import { create } from "zustand";
import { sendManuscriptToReview } from "@/app/state/handoffs";
import { activeProject } from "@/app/state/projects";
import { base64Of, bytesOf, dataUrlOf } from "@/lib/dataUrl";
import { debounce } from "@/lib/debounce";
import { baseName } from "@/lib/paths";
import { exportDocx, fromBase64, importDocx, inspectDocx, type OoxmlInspection } from "@/native/docx";
import { statDocx, type DocxFileStat } from "@/native/office";
import { pickFile, pickSavePath, readPickedFile, writePickedFile } from "@/native/plugins";
import { fetchWordTemplate } from "@/native/templates";
import {
  loadWordDraft,
  olderWordTree,
  saveWordDraft,
  wordMeta,
  writeWordMeta,
  type WordDraft,
  type WordMeta,
} from "@/storage/wordDrafts";
import { activeWordProfile } from "@/storage/wordProfiles";
import { confirm, reportError, toast } from "@/ui";
import { readDocx } from "./docxReader";
import { writeDocx } from "./docxWriter";
import { toEditorNode } from "./tree";

export interface WordDocument {
  fileName: string;
  /** Null until the document is saved to a file. */
  filePath: string | null;
  /** The package it was opened from, in base64; null for a document begun here. */
  original: string | null;
  inspection: OoxmlInspection | null;
  /** The tree it opens with. */
  initial: JSONContent;
  /** The assistant's workspace id for this document. */
  workspaceId: string;
  /** What the file looked like on disk when it was last read or written. */
  stat: DocxFileStat | null;
}

interface Session {
  document: WordDocument | null;
  dirty: boolean;
  saving: boolean;
  /** The lost-features notice has been read, so the document may be edited. */
  acknowledged: boolean;
  /** Grows with every document opened, so that the editor is made anew. */
  generation: number;
}

export const useWordSession = create<Session>(() => ({
  document: null,
  dirty: false,
  saving: false,
  acknowledged: true,
  generation: 0,
}));

let editor: Editor | null = null;
/** How the rest of a long document comes into the editor after its first pages. */
export interface Intake {
  /** Settles when the whole document is in. */
  done: Promise<void>;
  /** Takes in all that is left at once. */
  now: () => void;
}

const ALL_IN: Intake = { done: Promise.resolve(), now: () => {} };
let intake = ALL_IN;

export function attachEditor(next: Editor | null, taking: Intake = ALL_IN) {
  editor = next;
  intake = taking;
}

/** For what needs the whole document now: the editor holds all of it once this settles. */
export function wholeDocument() {
  intake.now();
  return intake.done;
}

export const currentEditor = () => editor;

const EMPTY_DOC: JSONContent = { type: "doc", content: [{ type: "paragraph" }] };

export const base64OfBytes = async (bytes: Uint8Array) =>
  base64Of(await dataUrlOf(new Blob([bytes as Uint8Array<ArrayBuffer>])));
export const bytesOfBase64 = (text: string) => bytesOf(`base64,${text}`);

function show(document: WordDocument, dirty = false) {
  const lost = document.inspection?.lost_features.length ?? 0;
  useWordSession.setState(({ generation }) => ({
    document,
    dirty,
    acknowledged: lost === 0,
    generation: generation + 1,
  }));
  keepDraft();
}

/** Asks before unsaved changes are dropped. True when they may go. */
export async function mayDropChanges(): Promise<boolean> {
  if (!useWordSession.getState().dirty) return true;
  return confirm({
    title: "Word 文稿有未保存的修改",
    message: `「${useWordSession.getState().document?.fileName}」的修改尚未保存到文件。草稿已保留在本机，仍要继续吗？`,
    confirmLabel: "放弃修改",
    cancelLabel: "继续编辑",
    danger: true,
  });
}

/** The page's own reading, for a file the core could not import; it says so. */
async function readInPage(base64: string, why: string | null) {
  const { doc } = readDocx(bytesOfBase64(base64));
  const report = await inspectDocx(fromBase64(base64)).catch(() => null);
  toast.info(
    `原生 OOXML 引擎未能读取该文档${why ? `（${why}）` : ""}，已改用页面内置转换器打开：页眉页脚、脚注与批注不显示，保存时仍写回原文件包。`,
  );
  return { initial: doc, inspection: report?.ok ? report : null };
}

async function openPackage(base64: string, fileName: string, filePath: string | null, fromTemplate = false) {
  const imported = await importDocx(fromBase64(base64));
  const { initial, inspection } = imported.ok
    ? { initial: imported.doc as JSONContent, inspection: imported.inspection }
    : await readInPage(base64, imported.error);
  const stat = filePath ? await statDocx(filePath) : null;
  show({
    fileName,
    filePath,
    original: base64,
    inspection: fromTemplate ? null : inspection,
    initial,
    workspaceId: crypto.randomUUID(),
    stat,
  });
}

export async function openDocxFile(path: string) {
  if (!(await mayDropChanges())) return;
  try {
    const bytes = await readPickedFile(path);
    await openPackage(await base64OfBytes(bytes), baseName(path), path);
  } catch (error) {
    reportError("导入失败: ", error);
  }
}

/** Opens a .docx handed over by another stage; it has no file until saved. */
export async function openDocxBytes(bytes: Uint8Array, fileName: string) {
  if (!(await mayDropChanges())) return;
  try {
    await openPackage(await base64OfBytes(bytes), fileName, null);
  } catch (error) {
    reportError("导入失败: ", error);
  }
}

export async function askAndOpenDocx() {
  const path = await pickFile({ title: "打开 Word 文档", filters: [{ name: "Word Document", extensions: ["docx"] }] });
  if (path) await openDocxFile(path);
}

export async function newDocument(templateId: string | null, title: string) {
  if (!(await mayDropChanges())) return;
  try {
    if (templateId) return await openPackage(await fetchWordTemplate(templateId), `${title}.docx`, null, true);
    show({
      fileName: "未命名文稿.docx",
      filePath: null,
      original: null,
      inspection: null,
      initial: EMPTY_DOC,
      workspaceId: crypto.randomUUID(),
      stat: null,
    });
  } catch (error) {
    reportError("新建文稿失败: ", error);
  }
}

/** Opens a tree handed over by another stage as a new document. */
export async function openTree(initial: JSONContent, fileName: string) {
  if (!(await mayDropChanges())) return;
  show(
    {
      fileName,
      filePath: null,
      original: null,
      inspection: null,
      initial,
      workspaceId: crypto.randomUUID(),
      stat: null,
    },
    true,
  );
}

/**
 * The package of the document as edited, written into its original package when it has one. When the core gives no
 * package, the page's own writer makes a new one of what the editor shows (`inPage`), and says so.
 */
async function packageNow(document: WordDocument): Promise<{ base64: string; inPage: boolean }> {
  await wholeDocument();
  if (!editor) throw new Error("编辑器尚未就绪");
  const tree = editor.getJSON();
  const reply = await exportDocx({
    doc: toEditorNode(tree),
    filePath: null,
    profile: activeWordProfile(),
    originalDocxBase64: document.original,
  });
  if (reply.ok && reply.docx_base64) return { base64: reply.docx_base64, inPage: false };
  toast.error(
    `原生 OOXML 引擎未返回有效数据${reply.error ? `（${reply.error}）` : ""}，已改用页面内置写出器：只写入编辑器中显示的内容。`,
  );
  return { base64: await base64OfBytes(writeDocx(tree)), inPage: true };
}

/** The package as it stands: the last one read or written while nothing has changed since, else a fresh one. */
export async function currentPackage(): Promise<string> {
  const { document, dirty } = useWordSession.getState();
  if (!document) throw new Error("没有打开的文稿");
  return !dirty && document.original ? document.original : (await packageNow(document)).base64;
}

/**
 * Where a package goes. One from the page's own writer lacks what the editor cannot show, so it never replaces the
 * file the document was opened from: the user names a new file instead, or nothing is written.
 */
async function targetFor(path: string, document: WordDocument, inPage: boolean) {
  if (!inPage || !document.original || path !== document.filePath) return path;
  return pickSavePath("另存为新的 Word 文档（原文件保持不变）", path.replace(/(\.docx)?$/i, "-副本.docx"));
}

async function writeTo(path: string) {
  const { document } = useWordSession.getState();
  if (!document) return;
  useWordSession.setState({ saving: true });
  try {
    const { base64, inPage } = await packageNow(document);
    const target = await targetFor(path, document, inPage);
    if (!target) return;
    await writePickedFile(target, bytesOfBase64(base64));
    const saved = { ...document, filePath: target, fileName: baseName(target), original: base64 };
    useWordSession.setState({ document: { ...saved, stat: await statDocx(target) }, dirty: false });
    keepDraft();
    toast.success(`已保存到 ${baseName(target)}`);
  } catch (error) {
    reportError("保存失败: ", error);
  } finally {
    useWordSession.setState({ saving: false });
  }
}

/** Hands the document to the review stage: its file when that holds every change, else the package as edited. */
export async function sendToReview() {
  const { document, dirty } = useWordSession.getState();
  const project = activeProject();
  if (!document) return;
  if (!project) return void toast.error("请先选择一个研究课题，再送至审润回稿");
  try {
    const onDisk = !dirty && document.filePath !== null;
    sendManuscriptToReview({
      projectId: project.projectId,
      fileName: document.fileName,
      filePath: onDisk ? document.filePath : null,
      docxBase64: onDisk ? null : await currentPackage(),
    });
  } catch (error) {
    reportError("送至审润回稿失败: ", error);
  }
}

export async function saveAs() {
  const { document } = useWordSession.getState();
  const path = document && (await pickSavePath("另存为 Word 文档", document.filePath ?? document.fileName));
  if (path) await writeTo(path);
}

export async function save() {
  const { document } = useWordSession.getState();
  if (!document) return;
  if (document.filePath) await writeTo(document.filePath);
  else await saveAs();
}

/** Writes the draft database now. */
async function writeDraft() {
  // The draft can wait for the document to come in at its own pace.
  await intake.done;
  const { document, dirty } = useWordSession.getState();
  if (!document || !editor) return;
  const fields = { fileName: document.fileName, filePath: document.filePath, workspaceId: document.workspaceId };
  writeWordMeta({ activeDocStorageKey: "active-docx-v2", ...fields, dirty, updatedAt: Date.now() });
  await saveWordDraft({
    bytes: document.original ? bytesOfBase64(document.original) : new Uint8Array(),
    fileName: document.fileName,
    filePath: document.filePath,
    tiptapJson: editor.getJSON(),
    ooxmlComplexity: document.inspection?.is_complex_ooxml ?? false,
    updatedAt: Date.now(),
  }).catch((error: unknown) => toast.error(`草稿未能保存: ${error instanceof Error ? error.message : error}`));
}

export const keepDraft = debounce(() => void writeDraft(), 400);

export function markChanged() {
  if (!useWordSession.getState().dirty) useWordSession.setState({ dirty: true });
  keepDraft();
}

/** A tree that an older version kept in local storage. It has no package, so it comes back as a new document. */
function olderDraft(meta: WordMeta | null): WordDraft | null {
  const tree = olderWordTree(meta?.activeDocStorageKey ?? null);
  if (!tree) return null;
  const fileName = meta?.fileName ?? "未命名文稿.docx";
  return { bytes: new Uint8Array(), fileName, filePath: null, tiptapJson: tree, ooxmlComplexity: false, updatedAt: 0 };
}

/** Reopens the last state after a reload or a crash; the database comes first, an older version's tree after it. */
export async function restoreDraft() {
  if (useWordSession.getState().document) return;
  const meta = wordMeta.read();
  const draft = (await loadWordDraft().catch(() => null)) ?? olderDraft(meta);
  // A document handed over meanwhile comes first.
  if (!draft || useWordSession.getState().document) return;
  show(
    {
      fileName: draft.fileName,
      filePath: draft.filePath,
      original: draft.bytes.length ? await base64OfBytes(draft.bytes) : null,
      inspection: null,
      initial: draft.tiptapJson as JSONContent,
      workspaceId: meta?.workspaceId ?? crypto.randomUUID(),
      stat: draft.filePath ? await statDocx(draft.filePath).catch(() => null) : null,
    },
    meta?.dirty ?? false,
  );
}

let lastLook = 0;

/** On focus, at most once every 1.5 s: offers to reload a file that changed on disk. */
export async function lookForOutsideChange() {
  const { document } = useWordSession.getState();
  if (!document?.filePath || !document.stat || Date.now() - lastLook < 1500) return;
  lastLook = Date.now();
  const now = await statDocx(document.filePath).catch(() => null);
  if (!now?.exists) return;
  const newer = now.modified_ms - document.stat.modified_ms > 500;
  if (!newer && now.size === document.stat.size) return;
  useWordSession.setState({ document: { ...document, stat: now } });
  const reload = await confirm({
    title: "文件已在外部修改",
    message: `「${document.fileName}」在本窗口之外被修改过。重新载入会替换编辑器中的内容${useWordSession.getState().dirty ? "，并丢弃未保存的修改" : ""}。`,
    confirmLabel: "重新载入",
    cancelLabel: "保留当前内容",
  });
  if (reload) {
    useWordSession.setState({ dirty: false });
    await openDocxFile(document.filePath);
  }
}
