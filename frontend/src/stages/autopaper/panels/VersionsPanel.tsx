// The saved versions of the paper: one for each successful compile, and those that the user saves.

import { Archive, Ellipsis, History, PenLine, Presentation, Save } from "lucide-react";
import { useState, type FormEvent } from "react";
import { formatMoment } from "@/lib/dates";
import type { PaperVersion } from "@/native/manuscript";
import { Badge, Button, EmptyState, IconButton, Input, Menu, Toolbar, type MenuEntry } from "@/ui";
import { exportArchive, openInSlides, openInWriter, saveVersion } from "../model/commands";
import { useInventory, useWorkshop, useWorkshopState, type Workshop } from "../model/workshop";

/** What can be made from a saved version or, without one, from the working manuscript. */
export const paperMenu = (workshop: Workshop, version?: PaperVersion): MenuEntry[] => [
  { label: "复制到写作舱继续编辑", icon: PenLine, onSelect: () => openInWriter(workshop, version) },
  { label: "做成学术汇报 PPT", icon: Presentation, onSelect: () => openInSlides(workshop, version) },
  { label: "导出源码包…", icon: Archive, onSelect: () => exportArchive(workshop, version) },
];

export function VersionsPanel() {
  const versions = useWorkshopState((state) => state.versions);
  return (
    <>
      <SaveBar />
      {versions.length === 0 ? (
        <EmptyState icon={History} title="还没有保存的版本" description="每次编译成功都会自动留下一个只读版本。" />
      ) : (
        <ul aria-label="论文版本" className="divide-y overflow-y-auto border-b bg-surface">
          {versions.map((version, index) => (
            <VersionRow key={version.id} version={version} newest={index === 0} />
          ))}
        </ul>
      )}
    </>
  );
}

function SaveBar() {
  const workshop = useWorkshop();
  const hasManuscript = useInventory().main_tex_rel_path !== null;
  const [label, setLabel] = useState("");
  const [saving, setSaving] = useState(false);
  async function save(event: FormEvent) {
    event.preventDefault();
    setSaving(true);
    if (await saveVersion(workshop, label)) setLabel("");
    setSaving(false);
  }
  return (
    <form onSubmit={save}>
      <Toolbar className="gap-2">
        <Input
          aria-label="版本说明"
          placeholder="版本说明（可不填），如“投稿前”"
          className="h-7!"
          disabled={!hasManuscript}
          value={label}
          onChange={({ target }) => setLabel(target.value)}
        />
        <Button type="submit" icon={Save} busy={saving} disabled={!hasManuscript}>
          保存工作稿为版本
        </Button>
      </Toolbar>
    </form>
  );
}

function VersionRow({ version, newest }: { version: PaperVersion; newest: boolean }) {
  const workshop = useWorkshop();
  const { number, label, created_ms, main_file, pdf_rel_path } = version;
  return (
    <li className="flex items-center gap-1 py-2 pr-2 pl-4">
      <div className="min-w-0 flex-1">
        <p className="flex items-center gap-2">
          <span className="shrink-0 font-medium">第 {number} 版</span>
          <span className="truncate text-muted empty:hidden">{label}</span>
          {newest && <Badge tone="accent">最新</Badge>}
        </p>
        <p className="truncate text-xs text-faint">
          {formatMoment(created_ms)} · {main_file}
        </p>
      </div>
      {pdf_rel_path ? (
        <Button size="sm" onClick={() => workshop.store.setState({ shownVersion: version, panel: "pdf" })}>
          查看 PDF
        </Button>
      ) : (
        <Badge>仅源码</Badge>
      )}
      <Menu align="end" items={paperMenu(workshop, version)}>
        <IconButton icon={Ellipsis} label={`第 ${number} 版的操作`} />
      </Menu>
    </li>
  );
}
