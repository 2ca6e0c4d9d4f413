// The compiled paper. Regions marked on it queue up as revisions for the agent; a double click leads to the source.

import { FileType, Play, Send, SquareDashedMousePointer, X } from "lucide-react";
import { useRef, useState } from "react";
import { useStore } from "zustand";
import { useCanSend } from "@/agent/hooks";
import { synctexEdit } from "@/native/latex";
import type { PaperVersion } from "@/native/manuscript";
import { rectStyle, type PdfPoint, type PdfRegion, type PdfViewerHandle } from "@/pdf";
import { Banner, Button, EmptyState, IconButton, Input, SectionLabel, toast } from "@/ui";
import { compile, sendRevisions } from "../model/commands";
import { synctexFailure, type Revision } from "../model/revisions";
import { useInventory, useWorkshop, useWorkshopState } from "../model/workshop";
import { placeOf } from "../prompts";
import { PdfPreview } from "./previews";

const NUMBER = "grid size-4.5 shrink-0 place-items-center rounded-full bg-accent-solid text-2xs text-white";

export function PdfPanel() {
  const workshop = useWorkshop();
  const { compiled_pdf_path, main_tex_rel_path } = useInventory();
  const version = useWorkshopState((state) => state.shownVersion);
  const compiling = useWorkshopState((state) => state.compiling);
  if (version) return <VersionPdf version={version} />;
  if (compiled_pdf_path) return <WorkingPdf key={compiled_pdf_path} path={compiled_pdf_path} />;
  const description = main_tex_rel_path
    ? `编译 ${main_tex_rel_path} 后即可预览和批注。`
    : "请智能体起草论文，编译后的页面会显示在这里。";
  return (
    <EmptyState icon={FileType} title="还没有 PDF" description={description}>
      {main_tex_rel_path && (
        <Button icon={Play} busy={compiling} onClick={() => compile(workshop)}>
          开始编译
        </Button>
      )}
    </EmptyState>
  );
}

function VersionPdf({ version }: { version: PaperVersion }) {
  const { store } = useWorkshop();
  const back = (
    <Button size="sm" onClick={() => store.setState({ shownVersion: null })}>
      回到工作稿
    </Button>
  );
  return (
    <>
      <Banner flush actions={back}>
        正在查看第 {version.number} 版（只读）
      </Banner>
      <PdfPreview key={version.id} dir={version.workspace_dir} path={version.pdf_rel_path!} />
    </>
  );
}

function WorkingPdf({ path }: { path: string }) {
  const workshop = useWorkshop();
  const { revisions } = useStore(workshop.revisions.store);
  const [marking, setMarking] = useState(false);
  const viewer = useRef<PdfViewerHandle>(null);

  function mark(region: PdfRegion) {
    setMarking(false);
    void workshop.revisions.add(region, path, (file) => workshop.relative(file));
  }

  const jumpToSource = ({ page, x, y }: PdfPoint) =>
    synctexEdit(path, page, x, y).then(
      ({ file, line }) => workshop.openFile(file, line),
      (error) => toast.info(synctexFailure(error)),
    );

  const marksOn = (shownPage: number) =>
    revisions.map(
      ({ id, page, rect }, index) =>
        page === shownPage && (
          <div
            key={id}
            style={rectStyle(rect)}
            className="absolute rounded-xs border border-accent-solid bg-accent-solid/10"
          >
            <span className={`${NUMBER} absolute -top-2.5 -left-2.5`}>{index + 1}</span>
          </div>
        ),
    );

  return (
    <>
      <PdfPreview
        ref={viewer}
        dir={workshop.dir}
        path={path}
        stamp={useInventory().compiled_pdf_modified_ms}
        selectingRegion={marking}
        onRegion={mark}
        onPoint={jumpToSource}
        overlay={marksOn}
        toolbarStart={
          <Button
            size="sm"
            variant="ghost"
            icon={SquareDashedMousePointer}
            active={marking}
            onClick={() => setMarking(!marking)}
          >
            框选批注
          </Button>
        }
      />
      {revisions.length > 0 && (
        <Queue revisions={revisions} onShow={({ page, rect }) => viewer.current?.reveal({ page, rects: [rect] })} />
      )}
    </>
  );
}

function Queue({ revisions, onShow }: { revisions: Revision[]; onShow: (revision: Revision) => void }) {
  const workshop = useWorkshop();
  const written = revisions.filter(({ note }) => note.trim());
  const disabled = !useCanSend() || written.length === 0;
  const send = (
    <Button
      size="sm"
      variant="primary"
      icon={Send}
      disabled={disabled}
      onClick={() => sendRevisions(workshop, written)}
    >
      交给智能体修改
    </Button>
  );
  return (
    <section aria-label="修改队列" className="flex max-h-2/5 shrink-0 flex-col border-t bg-surface pt-1.5">
      <SectionLabel actions={send} className="px-3">
        修改队列 · {revisions.length}
      </SectionLabel>
      <ol className="space-y-2 overflow-y-auto px-3 pt-1 pb-3">
        {revisions.map((revision, index) => {
          const { id, page, quote, note, source, unlocated } = revision;
          return (
            <li key={id} className="space-y-1">
              <div className="flex items-center gap-2 text-xs">
                <button
                  type="button"
                  className="flex min-w-0 flex-1 items-center gap-2"
                  onClick={() => onShow(revision)}
                >
                  <span className={NUMBER}>{index + 1}</span>
                  <span className="shrink-0">第 {page} 页</span>
                  <span className="truncate text-faint">{quote}</span>
                </button>
                {source ? (
                  <button
                    type="button"
                    className="max-w-1/2 truncate font-mono text-2xs text-accent hover:underline"
                    onClick={() => workshop.openFile(source.file, source.line)}
                  >
                    {placeOf(source)}
                  </button>
                ) : (
                  <span title={unlocated} className="shrink-0 text-faint">
                    {unlocated ? "未定位到源码" : "正在定位…"}
                  </span>
                )}
                <IconButton icon={X} size="sm" label="删除批注" onClick={() => workshop.revisions.remove([revision])} />
              </div>
              <Input
                autoFocus={!note}
                aria-label={`批注 ${index + 1} 的修改要求`}
                placeholder="这里要怎么改？"
                value={note}
                onChange={({ target }) => workshop.revisions.change(id, { note: target.value })}
              />
            </li>
          );
        })}
      </ol>
    </section>
  );
}
