// The deck beside the conversation: thumbnails as the agent writes them, the chosen slide with its pins and findings,
// its speaker notes, and the engine's deliverables; beside the slides, the deck's files and the papers' material.

import { useState } from "react";
import {
  BookOpenText,
  FileDown,
  FileText,
  FolderOpen,
  Globe,
  History,
  MapPin,
  Play,
  Presentation,
  ScanSearch,
  Send,
  Trash2,
  TriangleAlert,
  X,
} from "lucide-react";
import { useCanSend } from "@/agent/hooks";
import { openWorkspaceFileExternally } from "@/native/workspace";
import {
  attempt,
  Badge,
  Banner,
  Button,
  confirm,
  EmptyState,
  IconButton,
  Menu,
  type MenuEntry,
  Popover,
  Select,
  Tabs,
  type TabOption,
  Textarea,
  Toolbar,
  ToolbarDivider,
  toast,
  useWidth,
} from "@/ui";
import { slideSize } from "../model/documents";
import type { SlidePage } from "../model/deck";
import type { Snapshot } from "../model/history";
import { useSlideState, useSlideWorkshop, type Finding } from "../model/workshop";
import { DeckFiles } from "./DeckFiles";
import { Materials } from "./Materials";
import { SlideFrame } from "./SlideFrame";

const THUMBNAIL_WIDTH = 168;

type DeckView = "slides" | "files" | "materials";

export function DeckPane() {
  const [view, setView] = useState<DeckView>("slides");
  const pageCount = useSlideState((state) => state.pages.length);
  const error = useSlideState((state) => state.error);
  return (
    <section aria-label="幻灯片" className="flex min-h-0 min-w-0 flex-1 flex-col">
      <DeckToolbar view={view} onView={setView} />
      <Progress />
      {error && (
        <Banner tone="danger" flush>
          {error}
        </Banner>
      )}
      {view === "files" ? (
        <DeckFiles />
      ) : view === "materials" ? (
        <Materials />
      ) : pageCount === 0 ? (
        <EmptyState icon={Play} title="还没有幻灯片" description="智能体写出的页面会在这里逐页出现。" />
      ) : (
        <div className="flex min-h-0 flex-1">
          <Thumbnails />
          <ChosenSlide />
        </div>
      )}
    </section>
  );
}

function DeckToolbar({ view, onView }: { view: DeckView; onView: (view: DeckView) => void }) {
  const workshop = useSlideWorkshop();
  const pageCount = useSlideState((state) => state.pages.length);
  const fileCount = useSlideState((state) => state.files.reduce((sum, { files }) => sum + files.length, 0));
  const paperCount = useSlideState((state) => state.paperIds.length);
  const busy = useSlideState((state) => state.busy);
  const none = pageCount === 0 || busy !== null;
  const views: TabOption<DeckView>[] = [
    { value: "slides", label: "幻灯片", icon: Presentation, badge: pageCount || undefined },
    { value: "files", label: "文件", icon: FolderOpen, badge: fileCount || undefined },
    { value: "materials", label: "素材", icon: BookOpenText, badge: paperCount || undefined },
  ];
  const exports: MenuEntry[] = [
    {
      label: "导出 PPTX",
      icon: FileDown,
      hint: "可编辑",
      onSelect: () =>
        void attempt("导出 PPTX 失败", async () => toast.success(`已导出 ${await workshop.exportPowerPoint()}`)),
    },
    {
      label: "导出 PDF",
      icon: FileText,
      hint: "每页一张",
      onSelect: () => void attempt("导出 PDF 失败", async () => toast.success(`已导出 ${await workshop.exportPdf()}`)),
    },
    {
      label: "离线演示",
      icon: Globe,
      hint: "HTML",
      onSelect: () =>
        void attempt("导出离线演示失败", async () => toast.success(`已导出 ${await workshop.exportPresentation()}`)),
    },
  ];
  return (
    <Toolbar>
      <Tabs label="幻灯片视图" options={views} value={view} onChange={onView} className="-my-px" />
      <DeckChoice />
      <span className="flex-1" />
      <Button
        size="sm"
        variant="ghost"
        icon={ScanSearch}
        busy={busy === "render"}
        disabled={none}
        onClick={() =>
          attempt("渲染检查失败", async () => toast.info((await workshop.check()).summary || "渲染检查完成"))
        }
      >
        渲染检查
      </Button>
      <Menu items={exports} align="end">
        <Button
          size="sm"
          variant="ghost"
          icon={FileDown}
          busy={busy === "pptx" || busy === "pdf" || busy === "html"}
          disabled={none}
        >
          导出
        </Button>
      </Menu>
      <HistoryButton />
      <ToolbarDivider />
      <Button
        size="sm"
        variant="primary"
        icon={Play}
        disabled={pageCount === 0}
        onClick={() => workshop.store.setState({ presenting: true })}
      >
        放映
      </Button>
    </Toolbar>
  );
}

/** What the engine is doing, and where its deliverables are. */
function Progress() {
  const workshop = useSlideWorkshop();
  const progress = useSlideState((state) => state.progress);
  const deliverables = useSlideState((state) => state.deliverables);
  const files = Object.values(deliverables).filter(Boolean);
  if (!progress && files.length === 0) return null;
  return (
    <Banner tone="accent" flush onDismiss={() => workshop.store.setState({ progress: null, deliverables: {} })}>
      {progress && <p role="status">{progress}</p>}
      {files.map((path) => (
        <button
          key={path}
          type="button"
          className="block underline-offset-2 hover:underline"
          onClick={() => attempt("打开失败", () => openWorkspaceFileExternally(workshop.dir, path))}
        >
          {path}
        </button>
      ))}
    </Banner>
  );
}

function Thumbnails() {
  const pages = useSlideState((state) => state.pages);
  return (
    <nav aria-label="幻灯片缩略图" className="flex w-48 shrink-0 flex-col gap-3 overflow-y-auto border-r p-3">
      {pages.map((page, index) => (
        <Thumbnail key={page.path} page={page} index={index} />
      ))}
    </nav>
  );
}

function Thumbnail({ page, index }: { page: SlidePage; index: number }) {
  const workshop = useSlideWorkshop();
  const document = useSlideState((state) => state.documents[page.path]);
  const chosen = useSlideState((state) => state.selected === index);
  const finding = useSlideState((state) => state.findings[page.path]);
  const pinCount = useSlideState((state) => state.pins.filter(({ path }) => path === page.path).length);
  return (
    <button
      type="button"
      aria-current={chosen}
      aria-label={`第 ${page.number} 页`}
      onClick={() => workshop.select(index)}
      className={
        chosen
          ? "rounded-md ring-2 ring-accent ring-offset-2 ring-offset-surface"
          : "rounded-md ring-1 ring-line hover:ring-accent"
      }
    >
      <div className="relative">
        <SlideFrame document={document} width={THUMBNAIL_WIDTH} title={page.stem} className="rounded-md" />
        <span className="absolute bottom-1 left-1 rounded bg-black/60 px-1 text-[10px] text-white">{page.number}</span>
        <span className="absolute top-1 right-1 flex gap-1">
          {finding && <FindingBadge finding={finding} />}
          {pinCount > 0 && (
            <Badge tone="accent" icon={MapPin}>
              {pinCount}
            </Badge>
          )}
        </span>
      </div>
    </button>
  );
}

function FindingBadge({ finding }: { finding: Finding }) {
  const blocking = finding.errors.length + finding.brokenImages.length;
  if (blocking + finding.warnings.length === 0) return null;
  return (
    <Badge tone={blocking > 0 ? "danger" : "warning"} icon={TriangleAlert}>
      {blocking || finding.warnings.length}
    </Badge>
  );
}

function ChosenSlide() {
  const page = useSlideState((state) => state.pages[state.selected]);
  const [ref, width] = useWidth<HTMLDivElement>();
  if (!page) return null;
  return (
    <div className="flex min-h-0 min-w-0 flex-1 flex-col gap-3 overflow-y-auto p-4">
      <div ref={ref} className="w-full">
        {width > 0 && <PinnedSlide page={page} width={width} />}
      </div>
      <div className="flex items-center gap-2">
        <span className="text-sm font-medium">第 {page.number} 页</span>
        <span className="truncate text-xs text-faint">{page.path}</span>
        <span className="flex-1" />
        <RemovePage page={page} />
      </div>
      <Findings page={page} />
      <Pins page={page} />
      <section aria-label="讲稿" className="rounded-lg border p-3">
        <h3 className="mb-1 text-xs font-medium text-muted">讲稿</h3>
        <p className="text-sm whitespace-pre-wrap">{page.notes || "这一页还没有讲稿。"}</p>
      </section>
    </div>
  );
}

/** A click on the slide puts a pin there, in the slide's own coordinates. */
function PinnedSlide({ page, width }: { page: SlidePage; width: number }) {
  const workshop = useSlideWorkshop();
  const document = useSlideState((state) => state.documents[page.path]);
  const pins = useSlideState((state) => state.pins);
  const size = slideSize(page.markup);
  const scale = width / size.width;
  const place = (event: React.MouseEvent<HTMLDivElement>) => {
    const box = event.currentTarget.getBoundingClientRect();
    const x = (event.clientX - box.left) / scale;
    const y = (event.clientY - box.top) / scale;
    workshop.addPin({ path: page.path, number: page.number, x, y });
  };
  return (
    <div className="relative rounded-lg shadow-md ring-1 ring-line">
      <SlideFrame document={document} width={width} title={`第 ${page.number} 页`} className="rounded-lg" />
      <div
        role="button"
        tabIndex={-1}
        aria-label="在此处添加批注"
        title="点击页面添加批注"
        onClick={place}
        className="absolute inset-0 cursor-crosshair"
      >
        {pins
          .filter(({ path }) => path === page.path)
          .map((pin, index) => (
            <span
              key={pin.id}
              className="absolute grid size-6 -translate-x-1/2 -translate-y-full place-items-center rounded-full bg-accent text-xs font-semibold text-white shadow"
              style={{ left: pin.x * scale, top: pin.y * scale }}
            >
              {index + 1}
            </span>
          ))}
      </div>
    </div>
  );
}

function Findings({ page }: { page: SlidePage }) {
  const finding = useSlideState((state) => state.findings[page.path]);
  if (!finding) return null;
  const items = [
    ...finding.errors.map((text) => ({ tone: "danger" as const, text })),
    ...finding.brokenImages.map((text) => ({ tone: "danger" as const, text: `图片无法读取：${text}` })),
    ...finding.warnings.map((text) => ({ tone: "warning" as const, text })),
  ];
  return (
    <section aria-label="渲染检查结果" className="flex flex-col gap-1">
      {items.length === 0 && <Banner tone="success">这一页的渲染检查没有发现问题。</Banner>}
      {items.map(({ tone, text }, index) => (
        <Banner key={index} tone={tone}>
          {text}
        </Banner>
      ))}
    </section>
  );
}

function Pins({ page }: { page: SlidePage }) {
  const workshop = useSlideWorkshop();
  const pins = useSlideState((state) => state.pins);
  const canSend = useCanSend();
  const here = pins.filter(({ path }) => path === page.path);
  const wishes = pins.filter(({ comment }) => comment.trim()).length;
  if (pins.length === 0)
    return <p className="text-xs text-faint">点击页面任意位置添加批注，批注会成为给智能体的修改请求。</p>;
  return (
    <section aria-label="批注" className="flex flex-col gap-2 rounded-lg border p-3">
      {here.map((pin, index) => (
        <div key={pin.id} className="flex items-start gap-2">
          <span className="mt-1.5 grid size-5 shrink-0 place-items-center rounded-full bg-accent text-[10px] text-white">
            {index + 1}
          </span>
          <Textarea
            rows={2}
            aria-label={`批注 ${index + 1}`}
            placeholder="这里要怎么改？"
            className="flex-1"
            value={pin.comment}
            onChange={(event) => workshop.editPin(pin.id, event.target.value)}
          />
          <IconButton icon={X} label="删除批注" onClick={() => workshop.removePin(pin.id)} />
        </div>
      ))}
      <div className="flex items-center justify-end gap-2">
        <span className="text-xs text-faint">共 {pins.length} 处批注</span>
        <Button
          size="sm"
          variant="primary"
          icon={Send}
          disabled={!canSend || wishes === 0}
          onClick={() => void workshop.sendPins()}
        >
          发给智能体修改
        </Button>
      </div>
    </section>
  );
}

function RemovePage({ page }: { page: SlidePage }) {
  const workshop = useSlideWorkshop();
  const remove = async () => {
    const question = {
      title: `删除第 ${page.number} 页？`,
      message: `将删除文件 ${page.path}。`,
      confirmLabel: "删除",
      danger: true,
    };
    if (await confirm(question)) await attempt("删除页面失败", () => workshop.removePage(page.path));
  };
  return <IconButton icon={Trash2} label="删除此页" onClick={() => void remove()} />;
}

/** Snapshots of the deck, newest first: a new one by hand, or going back to one. */
function HistoryButton() {
  const workshop = useSlideWorkshop();
  const snapshots = useSlideState((state) => state.snapshots);
  const pageCount = useSlideState((state) => state.pages.length);
  const restore = async (snapshot: Snapshot) => {
    const question = {
      title: "恢复到这个快照？",
      message: `当前页面会先存为快照，再换成 ${snapshot.time} 的版本。`,
      confirmLabel: "恢复此快照",
    };
    if (await confirm(question)) await attempt("恢复快照失败", () => workshop.restore(snapshot));
  };
  const trigger = (
    <Button size="sm" variant="ghost" icon={History}>
      历史
    </Button>
  );
  return (
    <Popover label="快照与历史" trigger={trigger} align="end" className="flex w-80 flex-col gap-2 p-3">
      <Button
        size="sm"
        disabled={pageCount === 0}
        onClick={() => attempt("保存快照失败", () => workshop.snapshot("手动快照"))}
      >
        保存当前快照
      </Button>
      {snapshots.length === 0 && <p className="text-xs text-faint">还没有快照。每次发送批注修改前会自动保存一份。</p>}
      <ul aria-label="快照" className="flex flex-col">
        {snapshots.map((snapshot) => (
          <li key={snapshot.name} className="flex items-center gap-2 rounded px-1 py-1 hover:bg-hover">
            <span className="min-w-0 flex-1">
              <span className="block text-sm">{snapshot.reason}</span>
              <span className="block text-xs text-faint tabular-nums">{snapshot.time}</span>
            </span>
            <Button size="sm" variant="ghost" onClick={() => void restore(snapshot)}>
              恢复
            </Button>
          </li>
        ))}
      </ul>
    </Popover>
  );
}

/** Shown when the workspace holds decks in ppt-decks/ besides its root. */
function DeckChoice() {
  const workshop = useSlideWorkshop();
  const decks = useSlideState((state) => state.decks);
  const deckDir = useSlideState((state) => state.deckDir);
  if (decks.length < 2) return null;
  const options = decks.map((deck) => ({
    value: deck,
    label: deck === "." ? "工作区根目录" : deck.replace(/^ppt-decks\//, ""),
  }));
  return (
    <Select
      label="幻灯片目录"
      variant="ghost"
      className="text-xs"
      options={options}
      value={deckDir}
      onChange={(deck) => workshop.showDeck(deck)}
    />
  );
}
