// One paper's record, files, places, notes and references. The table's side pane and the reader both show it.

import { Download, FileDown, Folder, ListTree, Paperclip, Plus, Tag, Target, X } from "lucide-react";
import { useState, type ReactNode } from "react";
import type { LibraryPaper } from "@/native/library";
import type { ResearchProject } from "@/native/projects";
import { Badge, Button, CopyButton, cx, IconButton, Menu, SectionLabel, SegmentedControl, Textarea } from "@/ui";
import { assignCollection, useCollections } from "../actions/collections";
import { indexPapers, pickAndAttachPdf } from "../actions/fulltext";
import { collectionMenu } from "../actions/menus";
import { saveMeta } from "../actions/metadata";
import { askAndAddTags, assignToProject, exportReferences, saveTags } from "../actions/papers";
import { REFERENCE_FORMATS, type ReferenceFormatId } from "../model/references";
import { showDialog } from "../view";
import { useAutosave } from "./useAutosave";

const FOLDED_ABSTRACT_CHARS = 280;
const MAX_AUTHORS = 12;

export function PaperDetails({ paper, project }: { paper: LibraryPaper; project: ResearchProject }) {
  const { authors } = paper;
  return (
    <div className="min-h-0 flex-1 divide-y overflow-y-auto *:px-4 *:pb-3">
      <section className="pt-3">
        <h2 className="text-base font-semibold wrap-anywhere">{paper.title}</h2>
        <p className="mt-1 text-xs text-muted">
          {authors.slice(0, MAX_AUTHORS).join("; ") || "作者未知"}
          {authors.length > MAX_AUTHORS && ` 等 ${authors.length} 人`}
        </p>
        <Record paper={paper} />
        <FileState paper={paper} />
      </section>
      {paper.abstract_text && <Abstract text={paper.abstract_text} />}
      <Places paper={paper} project={project} />
      <Notes paper={paper} />
      <Reference paper={paper} />
    </div>
  );
}

function Section({ title, actions, children }: { title: string; actions?: ReactNode; children: ReactNode }) {
  return (
    <section className="pt-1.5">
      <SectionLabel actions={actions} className="-mr-1 mb-0.5">
        {title}
      </SectionLabel>
      {children}
    </section>
  );
}

function link(text: string | null, href: string) {
  if (!text || !/^https?:\/\//i.test(href)) return text;
  return (
    <a href={href} className="text-accent hover:underline">
      {text}
    </a>
  );
}

function Record({ paper }: { paper: LibraryPaper }) {
  const { volume, issue, pages, doi, arxiv_id, source_url } = paper;
  const place = [volume && `第 ${volume} 卷`, issue && `第 ${issue} 期`, pages?.replace("--", "–")];
  const rows: [string, ReactNode][] = [
    ["发表于", paper.venue],
    ["年份", paper.year],
    ["卷期页", place.filter(Boolean).join("，")],
    ["出版者", paper.publisher],
    ["DOI", link(doi, `https://doi.org/${doi}`)],
    ["arXiv", link(arxiv_id, `https://arxiv.org/abs/${arxiv_id}`)],
    ["链接", link(source_url, source_url ?? "")],
    ["被引", paper.citation_count],
  ];
  return (
    <dl className="mt-2.5 space-y-1 text-xs">
      {rows
        .filter(([, value]) => value)
        .map(([label, value]) => (
          <div key={label} className="flex gap-2">
            <dt className="w-11 shrink-0 text-faint">{label}</dt>
            <dd className="line-clamp-2 min-w-0 wrap-anywhere">{value}</dd>
          </div>
        ))}
    </dl>
  );
}

/** The two ways for a paper without a PDF to get one. */
export function GetPdfButtons({ paper, size }: { paper: LibraryPaper; size?: "sm" }) {
  return (
    <>
      <Button size={size} icon={Download} onClick={() => showDialog({ kind: "download", paper })}>
        下载开放获取 PDF
      </Button>
      <Button size={size} icon={Paperclip} onClick={() => pickAndAttachPdf(paper)}>
        关联本地 PDF
      </Button>
    </>
  );
}

function FileState({ paper }: { paper: LibraryPaper }) {
  return (
    <div className="mt-3 flex flex-wrap items-center gap-1.5">
      {!paper.pdf_path ? (
        <GetPdfButtons paper={paper} size="sm" />
      ) : paper.is_indexed ? (
        <Badge tone="success">已建立页级索引 · {paper.page_count} 页</Badge>
      ) : (
        <>
          <Badge tone="warning">PDF 待索引</Badge>
          <Button size="sm" icon={ListTree} onClick={() => indexPapers([paper])}>
            建立页级索引
          </Button>
        </>
      )}
    </div>
  );
}

function Abstract({ text }: { text: string }) {
  const [open, setOpen] = useState(false);
  const long = text.length > FOLDED_ABSTRACT_CHARS;
  const toggle = (
    <Button size="sm" variant="ghost" onClick={() => setOpen(!open)}>
      {open ? "收起" : "展开"}
    </Button>
  );
  return (
    <Section title="摘要" actions={long && toggle}>
      <p className={cx("text-xs leading-5 wrap-anywhere", long && !open && "line-clamp-6")}>{text}</p>
    </Section>
  );
}

function Chip({ name, icon, onRemove }: { name: string; icon?: typeof Folder; onRemove: () => void }) {
  return (
    <Badge tone={icon ? "accent" : "neutral"} icon={icon} className="h-5.5! max-w-full pr-0.5! text-xs! font-normal!">
      <span className="truncate">{name}</span>
      <button type="button" aria-label={`移除 ${name}`} className="rounded p-0.5 hover:bg-pressed" onClick={onRemove}>
        <X className="size-3" />
      </button>
    </Badge>
  );
}

function Places({ paper, project }: { paper: LibraryPaper; project: ResearchProject }) {
  const collections = useCollections((state) => state.collections).filter(({ paperIds }) =>
    paperIds.includes(paper.id),
  );
  const inProject = project.assignedPaperIds.includes(paper.id);
  const withoutTag = (tag: string) => paper.tags.filter((other) => other !== tag);
  const addMenu = () => [
    !inProject && { label: "加入项目", icon: Target, onSelect: () => assignToProject([paper.id], true) },
    { label: "分组", icon: Folder, items: collectionMenu([paper]) },
    { label: "添加标签…", icon: Tag, onSelect: () => askAndAddTags([paper]) },
  ];
  return (
    <Section
      title="课题、分组与标签"
      actions={
        <Menu align="end" items={addMenu}>
          <IconButton icon={Plus} label="归类" size="sm" />
        </Menu>
      }
    >
      <div className="flex flex-wrap gap-1 text-xs text-faint empty:before:content-['尚未归类']">
        {inProject && <Chip name={project.name} icon={Target} onRemove={() => assignToProject([paper.id], false)} />}
        {collections.map((held) => (
          <Chip
            key={held.id}
            name={held.name}
            icon={Folder}
            onRemove={() => assignCollection(held, [paper.id], false)}
          />
        ))}
        {paper.tags.map((tag, index) => (
          <Chip key={index} name={tag} onRemove={() => saveTags(paper, withoutTag(tag))} />
        ))}
      </div>
    </Section>
  );
}

function Notes({ paper }: { paper: LibraryPaper }) {
  const field = useAutosave(paper.notes, (notes) => saveMeta(paper.id, { notes }));
  return (
    <Section title="精读笔记">
      <Textarea
        aria-label="精读笔记"
        placeholder="记下要点与疑问，自动保存"
        rows={5}
        className="block resize-y!"
        {...field}
      />
    </Section>
  );
}

const FORMAT_OPTIONS = (["gbt", "bib", "ris"] as const).map((value) => ({
  value,
  label: REFERENCE_FORMATS[value].label,
}));

function Reference({ paper }: { paper: LibraryPaper }) {
  const [format, setFormat] = useState<ReferenceFormatId>("gbt");
  const text = REFERENCE_FORMATS[format].write([paper]);
  const actions = (
    <>
      {format !== "gbt" && (
        <IconButton icon={FileDown} label="导出为文件" size="sm" onClick={() => exportReferences([paper], format)} />
      )}
      <CopyButton text={text} label="复制引用" />
    </>
  );
  return (
    <Section title="引用" actions={actions}>
      <SegmentedControl
        label="引用格式"
        options={FORMAT_OPTIONS}
        value={format}
        onChange={setFormat}
        className="w-full"
      />
      <p
        className={cx(
          "mt-2 wrap-anywhere whitespace-pre-wrap text-muted",
          format === "gbt" ? "text-xs" : "font-mono text-2xs",
        )}
      >
        {text}
      </p>
    </Section>
  );
}
