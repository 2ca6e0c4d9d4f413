// The Word writing mode: the document's A4 pages with the toolbar above and the status line below, or, with no
// document open, the choice of opening a .docx or starting from a template.

import type { Editor } from "@tiptap/core";
import type { Node as ProseMirrorNode } from "@tiptap/pm/model";
import { EditorContent, useEditor } from "@tiptap/react";
import "katex/dist/katex.min.css";
import { FilePlus2, FolderOpen } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { useHandoff, wordDocumentRequests, type WordDocumentRequest } from "@/app/state/handoffs";
import { Banner, Button, EmptyState } from "@/ui";
import { useAssistant } from "./assistant";
import { AssistantDrawer } from "./AssistantDrawer";
import { AuditPanel } from "./AuditPanel";
import { ChecksPanel } from "./ChecksPanel";
import { FindBar } from "./FindBar";
import { firstPages, LOADING_META, takeInRest } from "./loading";
import { treeFromMarkdown } from "./markdown";
import { PAGE, Pages, STRIDE } from "./pages";
import { wordExtensions } from "./schema";
import {
  askAndOpenDocx,
  attachEditor,
  lookForOutsideChange,
  markChanged,
  newDocument,
  openDocxBytes,
  openTree,
  restoreDraft,
  save,
  useWordSession,
  wholeDocument,
  type WordDocument,
} from "./session";
import { WordToolbar } from "./WordToolbar";
import { countRevisions, TrackChanges } from "./tracking";
import { useReview } from "./review";
import "./word.css";

/** The Word templates that come with the application. */
export const WORD_TEMPLATES = [
  { id: "zh-thesis-word", title: "中文学位论文" },
  { id: "apa-paper-word", title: "APA 7 风格英文论文" },
];

export default function WordMode({ active }: { active: boolean }) {
  const document = useWordSession((session) => session.document);
  const generation = useWordSession((session) => session.generation);
  useEffect(() => void restoreDraft(), []);
  useHandoff(wordDocumentRequests, receive);
  useEffect(() => {
    if (!active) return;
    const look = () => void lookForOutsideChange();
    window.addEventListener("focus", look);
    return () => window.removeEventListener("focus", look);
  }, [active]);
  if (!document) return <WordStart />;
  return <DocumentView key={generation} document={document} />;
}

function receive(request: WordDocumentRequest) {
  if (request.kind === "docx") void openDocxBytes(request.bytes, request.fileName);
  else void openTree(treeFromMarkdown(request.markdown), `${request.title}.docx`);
}

function WordStart() {
  return (
    <EmptyState
      large
      icon={FilePlus2}
      title="Word 写作"
      description="打开一份 .docx 在 A4 页面上编辑与修订，保存时只改动你编辑过的段落；或从模板新建文稿。"
    >
      <Button variant="primary" icon={FolderOpen} onClick={() => void askAndOpenDocx()}>
        打开 .docx 文档
      </Button>
      <Button icon={FilePlus2} onClick={() => void newDocument(null, "未命名文稿")}>
        新建空白文稿
      </Button>
      {WORD_TEMPLATES.map(({ id, title }) => (
        <Button key={id} onClick={() => void newDocument(id, title)}>
          {title}
        </Button>
      ))}
    </EmptyState>
  );
}

function DocumentView({ document }: { document: WordDocument }) {
  const acknowledged = useWordSession((session) => session.acknowledged);
  const [pages, setPages] = useState(1);
  const [finding, setFinding] = useState(false);
  const [checking, setChecking] = useState(false);
  const [auditing, setAuditing] = useState(false);
  const review = useReview();
  const assistantOpen = useAssistant((assistant) => assistant.open);
  const [desk, scale] = useFitWidth(PAGE.width + 48);
  const height = pages * STRIDE - PAGE.gap;
  const [{ first, rest }] = useState(() => firstPages(document.initial));
  const editor = useEditor({
    extensions: wordExtensions([
      Pages.configure({ onPages: setPages }),
      TrackChanges.configure({ author: review.author, tracking: () => useReview.getState().tracking }),
    ]),
    content: first,
    editable: acknowledged,
    immediatelyRender: true,
    shouldRerenderOnTransaction: false,
    editorProps: { attributes: { class: "word-page", "aria-label": "Word 文档正文", spellcheck: "false" } },
    onUpdate: ({ transaction }) => void (transaction.getMeta(LOADING_META) || markChanged()),
  });
  useEffect(() => {
    const loading = takeInRest(editor, rest);
    attachEditor(editor, loading);
    return () => {
      loading.stop();
      attachEditor(null);
    };
  }, [editor, rest]);
  useEffect(() => editor.setEditable(acknowledged, false), [editor, acknowledged]);
  useEffect(() => {
    const openFind = (event: KeyboardEvent) => {
      if (!(event.ctrlKey || event.metaKey) || event.altKey) return;
      if (event.key === "f" || event.key === "h") {
        void wholeDocument();
        setFinding(true);
      } else if (event.key === "s" && !event.shiftKey) void save();
      else return;
      event.preventDefault();
    };
    const area = editor.view.dom;
    area.addEventListener("keydown", openFind);
    return () => area.removeEventListener("keydown", openFind);
  }, [editor]);

  return (
    <div className="flex min-h-0 flex-1 flex-col">
      <WordToolbar
        editor={editor}
        onFind={() => {
          void wholeDocument();
          setFinding((open) => !open);
        }}
        checking={checking}
        onChecks={() => {
          void wholeDocument();
          useAssistant.setState({ open: false });
          setAuditing(false);
          setChecking(!checking);
        }}
        auditing={auditing}
        onAudit={() => {
          void wholeDocument();
          useAssistant.setState({ open: false });
          setChecking(false);
          setAuditing(!auditing);
        }}
      />
      {!acknowledged && <LostFeatures document={document} />}
      {finding && <FindBar editor={editor} onClose={() => setFinding(false)} />}
      <div className="flex min-h-0 flex-1">
        <div ref={desk} className="word-desk min-h-0 flex-1 overflow-auto" aria-label="A4 页面">
          <div className="mx-auto my-6" style={{ width: PAGE.width * scale, height: height * scale }}>
            <div
              className="relative origin-top-left"
              style={{ width: PAGE.width, height, transform: scale < 1 ? `scale(${scale})` : undefined }}
            >
              {Array.from({ length: pages }, (_, index) => (
                <Sheet key={index} index={index} pages={pages} title={document.fileName} />
              ))}
              <div
                className="absolute"
                style={{ top: PAGE.margin, left: PAGE.margin, width: PAGE.width - 2 * PAGE.margin }}
              >
                <EditorContent editor={editor} />
              </div>
            </div>
          </div>
        </div>
        {checking ? (
          <ChecksPanel editor={editor} onClose={() => setChecking(false)} />
        ) : auditing ? (
          <AuditPanel editor={editor} onClose={() => setAuditing(false)} />
        ) : (
          assistantOpen && <AssistantDrawer />
        )}
      </div>
      <StatusLine editor={editor} pages={pages} document={document} />
    </div>
  );
}

/** A ref for a scrolling box, and the scale at which content `width` wide fits it, at most 1. */
function useFitWidth(width: number) {
  const ref = useRef<HTMLDivElement>(null);
  const [scale, setScale] = useState(1);
  useEffect(() => {
    const box = ref.current;
    if (!box) return;
    const observer = new ResizeObserver(() => setScale(Math.min(1, Math.max(0.5, box.clientWidth / width))));
    observer.observe(box);
    return () => observer.disconnect();
  }, [width]);
  return [ref, scale] as const;
}

function Sheet({ index, pages, title }: { index: number; pages: number; title: string }) {
  return (
    <div className="word-sheet" data-page={index + 1} style={{ top: index * STRIDE }}>
      <div className="word-band justify-start" style={{ top: 40 }}>
        <span className="truncate">{title.replace(/\.docx$/i, "")}</span>
      </div>
      <div className="word-band" style={{ bottom: 40 }}>
        <span>
          第 {index + 1} 页 / 共 {pages} 页
        </span>
      </div>
    </div>
  );
}

function LostFeatures({ document }: { document: WordDocument }) {
  const lost = document.inspection?.lost_features ?? [];
  return (
    <Banner
      tone="warning"
      flush
      actions={
        <Button size="sm" onClick={() => useWordSession.setState({ acknowledged: true })}>
          知道了，开始编辑
        </Button>
      }
    >
      编辑器不能显示此文档的以下内容：{lost.join("、")}。保存时会原样保留在文件中，只写回你改动过的段落。
    </Banner>
  );
}

const countsOf = (doc: ProseMirrorNode) => ({
  characters: doc.textContent.replace(/\s/g, "").length,
  revisions: countRevisions(doc),
});

/** Both counts walk the whole document, so they follow the text once typing pauses and not at every keystroke. */
function useDocumentCounts(editor: Editor) {
  const [counts, setCounts] = useState(() => countsOf(editor.state.doc));
  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    const recount = () => {
      clearTimeout(timer);
      timer = setTimeout(() => setCounts(countsOf(editor.state.doc)), 300);
    };
    recount();
    editor.on("update", recount);
    return () => {
      clearTimeout(timer);
      editor.off("update", recount);
    };
  }, [editor]);
  return counts;
}

function StatusLine({
  editor,
  pages,
  document,
}: {
  editor: ReturnType<typeof useEditor>;
  pages: number;
  document: WordDocument;
}) {
  const dirty = useWordSession((session) => session.dirty);
  const saving = useWordSession((session) => session.saving);
  const counts = useDocumentCounts(editor);
  return (
    <footer className="flex h-7 shrink-0 items-center gap-4 border-t px-3 text-2xs text-muted" aria-label="文稿状态">
      <span className="truncate">{document.filePath ?? document.fileName}</span>
      <span className="flex-1" />
      <span>共 {pages} 页</span>
      <span>{counts.characters} 字</span>
      <span>{counts.revisions} 处修订</span>
      <span>{saving ? "正在保存…" : dirty ? "未保存" : "已保存"}</span>
    </footer>
  );
}
