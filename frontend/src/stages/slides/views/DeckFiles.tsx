// The deck's file browser: its folders in a fixed order, each file opened in its own program, and the files of the
// slide, notes and preview folders removable after a question. PowerPoint templates come in from here.

import { ExternalLink, FileUp, FolderOpen, Trash2 } from "lucide-react";
import { pickFile } from "@/native/plugins";
import { openWorkspaceFileExternally } from "@/native/workspace";
import { attempt, Badge, Button, confirm, EmptyState, IconButton, SectionLabel, toast } from "@/ui";
import { isRemovable, type DeckFolder } from "../model/files";
import { useSlideState, useSlideWorkshop } from "../model/workshop";

const FOLDER_NAMES: Record<DeckFolder["folder"], string> = {
  svg_output: "幻灯片页面",
  "authoring-svg-flat": "母版页面",
  slides: "幻灯片页面",
  svg_final: "定稿页面",
  notes: "讲稿",
  assets: "配图与字体",
  images: "配图",
  sources: "原始素材",
  templates: "PowerPoint 模板",
  preview: "渲染预览",
  output: "导出的 PPTX 与 PDF",
  exports: "离线演示",
};

export function DeckFiles() {
  const folders = useSlideState((state) => state.files);
  const deckDir = useSlideState((state) => state.deckDir);
  return (
    <div aria-label="幻灯片文件" className="flex min-h-0 flex-1 flex-col overflow-y-auto px-4 py-3 *:max-w-3xl">
      <div className="flex items-center gap-2 pb-2">
        <p className="min-w-0 flex-1 truncate text-xs text-faint">
          幻灯片目录 · {deckDir === "." ? "工作区根目录" : deckDir}
        </p>
        <ImportTemplate />
      </div>
      {folders.length === 0 ? (
        <EmptyState icon={FolderOpen} title="还没有文件" description="智能体写出的页面、讲稿和导出的文件会列在这里。" />
      ) : (
        folders.map((folder) => <Folder key={folder.folder} {...folder} />)
      )}
    </div>
  );
}

function Folder({ folder, files }: DeckFolder) {
  return (
    <section aria-label={folder} className="pb-3">
      <SectionLabel actions={<Badge>{files.length}</Badge>}>
        <span className="font-mono text-ink">{folder}/</span>
        <span className="ml-2">{FOLDER_NAMES[folder]}</span>
      </SectionLabel>
      <ul className="flex flex-col">
        {files.map((path) => (
          <FileRow key={path} path={path} folder={folder} />
        ))}
      </ul>
    </section>
  );
}

function FileRow({ path, folder }: { path: string; folder: string }) {
  const workshop = useSlideWorkshop();
  const remove = async () => {
    const question = { title: "删除这个文件？", message: `将删除 ${path}。`, confirmLabel: "删除", danger: true };
    if (!(await confirm(question))) return;
    await attempt("删除文件失败", async () => {
      const { removed, missing } = await workshop.removeFiles([path]);
      if (removed.length > 0) toast.success(`已删除 ${removed.join("、")}`);
      if (missing.length > 0) toast.info(`${missing.join("、")} 已不存在`);
    });
  };
  return (
    <li className="group flex h-7 items-center gap-1 rounded px-1 hover:bg-hover">
      <span className="min-w-0 flex-1 truncate text-sm" title={path}>
        {path.slice(folder.length + 1)}
      </span>
      <IconButton
        icon={ExternalLink}
        label={`打开 ${path}`}
        onClick={() => attempt("打开失败", () => openWorkspaceFileExternally(workshop.dir, workshop.inDeck(path)))}
      />
      {isRemovable(path) && <IconButton icon={Trash2} label={`删除 ${path}`} onClick={() => void remove()} />}
    </li>
  );
}

function ImportTemplate() {
  const workshop = useSlideWorkshop();
  const busy = useSlideState((state) => state.busy);
  const run = () =>
    attempt("导入模板失败", async () => {
      const picked = await pickFile({
        title: "选择 PowerPoint 模板",
        filters: [{ name: "PPTX", extensions: ["pptx"] }],
      });
      if (picked) toast.success(`已导入模板 ${await workshop.importTemplate(picked)}`);
    });
  return (
    <Button size="sm" variant="ghost" icon={FileUp} disabled={busy !== null} onClick={() => void run()}>
      导入模板
    </Button>
  );
}
