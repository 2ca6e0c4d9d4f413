// The bar above the pages: the file, the paragraph and character formats, inserts, and review.

import type { Editor } from "@tiptap/core";
import { useEditorState } from "@tiptap/react";
import {
  AlignCenter,
  AlignJustify,
  AlignLeft,
  AlignRight,
  Bold,
  Check,
  ExternalLink,
  FilePlus2,
  FolderOpen,
  Italic,
  ListChecks,
  ClipboardCheck,
  PenLine,
  Printer,
  Redo2,
  Save,
  SaveAll,
  Sparkles,
  ScissorsLineDashed,
  Search,
  Send,
  Sigma,
  Strikethrough,
  Table,
  Underline,
  Undo2,
  X,
} from "lucide-react";
import { useState } from "react";
import { openDocxExternally } from "@/native/office";
import { Button, IconButton, Menu, Select, Toolbar, ToolbarDivider, reportError, toast, type MenuEntry } from "@/ui";
import { useAssistant } from "./assistant";
import { FormulaDialog } from "./FormulaDialog";
import { PreviewDialog } from "./PreviewDialog";
import { useReview } from "./review";
import { askAndOpenDocx, newDocument, save, saveAs, sendToReview, useWordSession, wholeDocument } from "./session";
import { settleAll } from "./tracking";
import { WORD_TEMPLATES } from "./WordMode";

const BLOCK_STYLES = [
  { value: "0", label: "正文" },
  { value: "1", label: "标题 1" },
  { value: "2", label: "标题 2" },
  { value: "3", label: "标题 3" },
  { value: "4", label: "标题 4" },
];

const ALIGNMENTS = [
  { value: "left", label: "左对齐", icon: AlignLeft },
  { value: "center", label: "居中", icon: AlignCenter },
  { value: "right", label: "右对齐", icon: AlignRight },
  { value: "justify", label: "两端对齐", icon: AlignJustify },
] as const;

const newMenu = (): MenuEntry[] => [
  { label: "空白文稿", icon: FilePlus2, onSelect: () => void newDocument(null, "未命名文稿") },
  { heading: "从模板新建" },
  ...WORD_TEMPLATES.map(({ id, title }) => ({ label: title, onSelect: () => void newDocument(id, title) })),
];

function setAlignment(editor: Editor, textAlign: string) {
  const { from, to } = editor.state.selection;
  const tr = editor.state.tr;
  editor.state.doc.nodesBetween(from, to, (node, pos) => {
    if (node.type.name !== "paragraph" && node.type.name !== "heading") return true;
    tr.setNodeMarkup(pos, undefined, { ...node.attrs, textAlign: textAlign === "left" ? null : textAlign });
    return false;
  });
  editor.view.dispatch(tr);
}

function setBlockStyle(editor: Editor, value: string) {
  const chain = editor.chain().focus();
  if (value === "0") chain.setParagraph().run();
  else chain.setHeading({ level: Number(value) as 1 | 2 | 3 | 4 }).run();
}

/**
 * Undo and redo, with the state they follow, apart from the rest of the bar: a transaction that changes what they
 * show, such as the first edit, then redraws only them and not every button and tooltip of the bar.
 */
function HistoryButtons({ editor }: { editor: Editor }) {
  const state = useEditorState({
    editor,
    selector: ({ editor: current }) => ({ canUndo: current.can().undo(), canRedo: current.can().redo() }),
  });
  return (
    <>
      <IconButton icon={Undo2} label="撤销" disabled={!state.canUndo} onClick={() => editor.commands.undo()} />
      <IconButton icon={Redo2} label="重做" disabled={!state.canRedo} onClick={() => editor.commands.redo()} />
    </>
  );
}

/** The paragraph style and the character formats where the caret stands, apart from the bar as the history is. */
function FormatButtons({ editor }: { editor: Editor }) {
  const state = useEditorState({
    editor,
    selector: ({ editor: current }) => ({
      level: String(current.isActive("heading") ? current.getAttributes("heading").level : 0),
      bold: current.isActive("bold"),
      italic: current.isActive("italic"),
      underline: current.isActive("underline"),
      strike: current.isActive("strike"),
    }),
  });
  const mark = (name: "bold" | "italic" | "underline" | "strike") => () =>
    editor.chain().focus().toggleMark(name).run();
  return (
    <>
      <Select
        label="段落样式"
        className="w-24 shrink-0"
        value={state.level}
        options={BLOCK_STYLES}
        onChange={(value: string) => setBlockStyle(editor, value)}
      />
      <IconButton icon={Bold} label="加粗" active={state.bold} onClick={mark("bold")} />
      <IconButton icon={Italic} label="倾斜" active={state.italic} onClick={mark("italic")} />
      <IconButton icon={Underline} label="下划线" active={state.underline} onClick={mark("underline")} />
      <IconButton icon={Strikethrough} label="删除线" active={state.strike} onClick={mark("strike")} />
    </>
  );
}

interface WordToolbarProps {
  editor: Editor;
  onFind: () => void;
  checking: boolean;
  onChecks: () => void;
  auditing: boolean;
  onAudit: () => void;
}

export function WordToolbar({ editor, onFind, checking, onChecks, auditing, onAudit }: WordToolbarProps) {
  const document = useWordSession((session) => session.document);
  const saving = useWordSession((session) => session.saving);
  const tracking = useReview((review) => review.tracking);
  const assistantOpen = useAssistant((assistant) => assistant.open);
  const [previewing, setPreviewing] = useState(false);
  const [formula, setFormula] = useState(false);
  const settle = (accept: boolean) => {
    void wholeDocument();
    editor.view.dispatch(settleAll(editor.state, accept).setMeta("trackedAlready", true));
    toast.success(accept ? "已接受全部修订" : "已拒绝全部修订");
  };
  return (
    <Toolbar className="h-auto min-h-10 flex-wrap gap-0.5 py-1 [&>*]:shrink-0">
      <IconButton icon={FolderOpen} label="打开 .docx" onClick={() => void askAndOpenDocx()} />
      <Menu items={newMenu()}>
        <IconButton icon={FilePlus2} label="新建文稿" />
      </Menu>
      <Button icon={Save} busy={saving} onClick={() => void save()}>
        保存
      </Button>
      <IconButton icon={SaveAll} label="另存为" onClick={() => void saveAs()} />
      <ToolbarDivider />
      <HistoryButtons editor={editor} />
      <ToolbarDivider />
      <FormatButtons editor={editor} />
      <div className="contents max-[1180px]:hidden">
        {ALIGNMENTS.map(({ value, label, icon }) => (
          <IconButton key={value} icon={icon} label={label} onClick={() => setAlignment(editor, value)} />
        ))}
      </div>
      <ToolbarDivider />
      <IconButton
        icon={Table}
        label="插入表格"
        onClick={() => editor.chain().focus().insertTable({ rows: 3, cols: 3, withHeaderRow: true }).run()}
      />
      <IconButton
        icon={ScissorsLineDashed}
        label="插入分页符"
        onClick={() => editor.chain().focus().insertContent({ type: "pageBreak" }).run()}
      />
      <IconButton icon={Sigma} label="插入公式" onClick={() => setFormula(true)} />
      <ToolbarDivider />
      <Button
        variant="ghost"
        icon={PenLine}
        active={tracking}
        onClick={() => useReview.setState({ tracking: !tracking })}
      >
        修订
      </Button>
      <IconButton icon={Check} label="接受全部修订" onClick={() => settle(true)} />
      <IconButton icon={X} label="拒绝全部修订" onClick={() => settle(false)} />
      <IconButton icon={Search} label="查找与替换（Ctrl+H）" onClick={onFind} />
      <ToolbarDivider />
      <Button
        variant="ghost"
        icon={Sparkles}
        active={assistantOpen}
        onClick={() => {
          if (checking) onChecks();
          if (auditing) onAudit();
          useAssistant.setState({ open: !assistantOpen || checking || auditing });
        }}
      >
        AI 助手
      </Button>
      <IconButton icon={ListChecks} label="文稿检查" active={checking} onClick={onChecks} />
      <IconButton icon={ClipboardCheck} label="规范体检" active={auditing} onClick={onAudit} />
      <IconButton icon={Printer} label="打印预览" onClick={() => setPreviewing(true)} />
      <IconButton icon={Send} label="送至审润回稿" onClick={() => void sendToReview()} />
      {previewing && <PreviewDialog onClose={() => setPreviewing(false)} />}
      {formula && <FormulaDialog editor={editor} onClose={() => setFormula(false)} />}
      {document?.filePath && (
        <IconButton
          icon={ExternalLink}
          label="在本机 Word 程序中打开"
          onClick={() =>
            void openDocxExternally(document.filePath!).then(
              () => toast.info("已在本地默认 Word / WPS 中打开；外部保存后切回本窗口将自动提示重载"),
              (error: unknown) => reportError("打开失败: ", error),
            )
          }
        />
      )}
    </Toolbar>
  );
}
