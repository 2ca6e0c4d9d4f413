// The library's menus. The context menu and the details panel offer the same actions from this one list.

import {
  BadgeCheck,
  BookOpen,
  Copy,
  Database,
  Download,
  FileCode2,
  FileDown,
  FileInput,
  FileText,
  FlaskConical,
  Folder,
  Globe,
  Hash,
  ListTree,
  MessagesSquare,
  Paperclip,
  Pencil,
  PenLine,
  Plus,
  Presentation,
  ScanText,
  Table2,
  Tag,
  Target,
  Trash2,
  Waypoints,
} from "lucide-react";
import { sendPapersToSlides, sendPapersToWorkshop, sendPapersToWriter } from "@/app/state/handoffs";
import type { LibraryPaper } from "@/native/library";
import type { ResearchProject } from "@/native/projects";
import type { MenuEntry, MenuItem } from "@/ui";
import { collectionTree } from "../model/papers";
import { REFERENCE_FORMATS } from "../model/references";
import { openReader, showDialog } from "../view";
import { askAndCreateCollection, assignCollection, useCollections } from "./collections";
import { downloadPdfs, indexPapers, pickAndAttachPdf } from "./fulltext";
import { importBibtexFiles, importEndNoteFiles, importPdfFiles } from "./imports";
import { verifyPapers } from "./metadata";
import {
  askAndAddTags,
  assignToProject,
  confirmAndDeletePapers,
  copyReferences,
  exportReferences,
  idsOf,
} from "./papers";

export const ADD_MENU: MenuEntry[] = [
  { label: "导入 PDF…", icon: FileText, onSelect: importPdfFiles },
  { label: "导入 BibTeX…", icon: FileCode2, onSelect: importBibtexFiles },
  { label: "导入 EndNote / RIS…", icon: FileInput, onSelect: importEndNoteFiles },
  { label: "从 Zotero 同步…", icon: Database, onSelect: () => showDialog({ kind: "zotero" }) },
  "separator",
  { label: "按 DOI、arXiv 或标题添加…", icon: Hash, onSelect: () => showDialog({ kind: "quickAdd" }) },
  { label: "在线检索…", icon: Globe, onSelect: () => showDialog({ kind: "onlineSearch" }) },
];

function holdsAll(members: string[], ids: string[]): boolean {
  const held = new Set(members);
  return ids.every((id) => held.has(id));
}

export function collectionMenu(papers: LibraryPaper[]): MenuEntry[] {
  const ids = idsOf(papers);
  const choices = collectionTree(useCollections.getState().collections).map(({ collection, depth }) => {
    const checked = holdsAll(collection.paperIds, ids);
    const label = "\u2003".repeat(depth) + collection.name;
    return { label, icon: Folder, checked, onSelect: () => assignCollection(collection, ids, !checked) };
  });
  return [
    ...choices,
    choices.length > 0 && "separator",
    { label: "新建分组…", icon: Plus, onSelect: () => askAndCreateCollection(null, ids) },
  ];
}

function referenceItems(papers: LibraryPaper[]): MenuItem[] {
  const copies = (["gbt", "bib", "ris"] as const).map((format) => ({
    label: REFERENCE_FORMATS[format].label,
    onSelect: () => copyReferences(papers, format),
  }));
  const exports = (["bib", "ris"] as const).map((format) => ({
    label: `${REFERENCE_FORMATS[format].label} 文件…`,
    onSelect: () => exportReferences(papers, format),
  }));
  return [
    { label: "复制引用", icon: Copy, items: copies },
    { label: "导出引用", icon: FileDown, items: exports },
  ];
}

function fulltextItems(papers: LibraryPaper[], one: LibraryPaper | undefined): MenuEntry[] {
  const withPdf = papers.some((paper) => paper.pdf_path);
  const download = () => (one ? showDialog({ kind: "download", paper: one }) : downloadPdfs(papers));
  return [
    papers.some((paper) => !paper.pdf_path) && { label: "下载开放获取 PDF", icon: Download, onSelect: download },
    one && { label: withPdf ? "替换 PDF…" : "关联本地 PDF…", icon: Paperclip, onSelect: () => pickAndAttachPdf(one) },
    withPdf && { label: "建立页级索引", icon: ListTree, onSelect: () => indexPapers(papers) },
    withPdf && { label: "OCR 识别并索引", icon: ScanText, onSelect: () => indexPapers(papers, true) },
  ];
}

/** In the reader, the paper is open already and the table's keys do not reach it. */
export function paperMenu(papers: LibraryPaper[], project: ResearchProject, { inReader = false } = {}): MenuEntry[] {
  const one = papers.length === 1 ? papers[0] : undefined;
  const ids = idsOf(papers);
  const inProject = holdsAll(project.assignedPaperIds, ids);
  return [
    one && !inReader && { label: "打开阅读器", icon: BookOpen, hint: "Enter", onSelect: () => openReader(one.id) },
    one && { label: "编辑题录…", icon: Pencil, onSelect: () => showDialog({ kind: "metadata", paper: one }) },
    !one && { label: "生成对比矩阵", icon: Table2, onSelect: () => showDialog({ kind: "matrix", papers }) },
    !one && {
      label: "跨文献问答",
      icon: MessagesSquare,
      onSelect: () => showDialog({ kind: "crossQuestions", papers }),
    },
    { label: "追踪引文", icon: Waypoints, onSelect: () => showDialog({ kind: "snowball", papers }) },
    "separator",
    { label: inProject ? "移出项目" : "加入项目", icon: Target, onSelect: () => assignToProject(ids, !inProject) },
    { label: "分组", icon: Folder, items: collectionMenu(papers) },
    { label: "添加标签…", icon: Tag, onSelect: () => askAndAddTags(papers) },
    "separator",
    ...fulltextItems(papers, one),
    { label: "核验 DOI", icon: BadgeCheck, onSelect: () => verifyPapers(papers) },
    "separator",
    ...referenceItems(papers),
    { label: "发送到论文工坊", icon: FlaskConical, onSelect: () => sendPapersToWorkshop(ids) },
    { label: "发送到写作舱", icon: PenLine, onSelect: () => sendPapersToWriter(papers) },
    { label: "做成学术 PPT", icon: Presentation, onSelect: () => sendPapersToSlides(ids) },
    "separator",
    {
      label: "删除…",
      icon: Trash2,
      hint: inReader ? undefined : "Del",
      danger: true,
      onSelect: () => confirmAndDeletePapers(papers),
    },
  ];
}
