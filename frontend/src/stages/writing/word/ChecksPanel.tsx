// The document checks beside the pages: what was found, by kind; a click shows the place.

import type { Editor } from "@tiptap/core";
import { useEditorState } from "@tiptap/react";
import { RotateCw, X } from "lucide-react";
import { useState } from "react";
import { EmptyState, IconButton } from "@/ui";
import { CHECK_NAMES, checkDocument, type Finding } from "./checks";

export function ChecksPanel({ editor, onClose }: { editor: Editor; onClose: () => void }) {
  // Checked on opening and on request, not on every keystroke.
  const [round, setRound] = useState(0);
  const findings = useEditorState({
    editor,
    selector: ({ editor: current }) => ({ round, state: current.state }),
    equalityFn: (a, b) => a?.round === b?.round,
  });
  const list = findings ? checkDocument(findings.state) : [];
  const show = ({ from, to }: Finding) => editor.chain().focus().setTextSelection({ from, to }).scrollIntoView().run();
  return (
    <aside className="flex w-[300px] shrink-0 flex-col border-l bg-surface" aria-label="文稿检查">
      <div className="flex h-10 shrink-0 items-center gap-1 border-b px-3">
        <span className="flex-1 text-sm font-medium">文稿检查 · {list.length} 项</span>
        <IconButton icon={RotateCw} label="重新检查" onClick={() => setRound(round + 1)} />
        <IconButton icon={X} label="关闭文稿检查" onClick={onClose} />
      </div>
      {list.length === 0 ? (
        <EmptyState title="没有发现问题" description="占位符、AI 套话、绝对化表述、表格跨页与引用一致性均已检查。" />
      ) : (
        <ul className="min-h-0 flex-1 space-y-1.5 overflow-y-auto p-2">
          {list.map((finding, index) => (
            <li key={index}>
              <button
                type="button"
                className="w-full rounded-lg border p-2 text-left text-xs hover:bg-hover"
                data-check={finding.kind}
                onClick={() => show(finding)}
              >
                <span className="font-medium">{CHECK_NAMES[finding.kind]}</span>
                <span className="ml-1.5 text-ink">「{finding.text}」</span>
                <span className="mt-0.5 block text-muted">{finding.advice}</span>
              </button>
            </li>
          ))}
        </ul>
      )}
    </aside>
  );
}
