// The shared manuscript: a Word file opened through the core, or text pasted in.

import { FileText, FileUp, X } from "lucide-react";
import { Badge, Button, EmptyState, IconButton, SectionLabel, Textarea, attempt } from "@/ui";
import { manuscriptFromText, openManuscriptDocx, EMPTY_MANUSCRIPT } from "./manuscript";
import type { TabProps } from "./ReviewStage";

export function ManuscriptPane({ state, update }: TabProps) {
  const { manuscript } = state;
  const replace = (next: typeof manuscript) =>
    update((current) => ({
      ...current,
      manuscript: next,
      polish: { ...current.polish, cards: [], excludedSections: [] },
    }));
  const open = () =>
    attempt("导入 Word 文稿失败", async () => {
      const opened = await openManuscriptDocx();
      if (opened) replace(opened);
    });
  const editable = manuscript.paragraphs.filter((paragraph) => !paragraph.lockedByDefault).length;
  return (
    <section aria-label="共享文稿" className="flex min-h-0 flex-1 flex-col bg-canvas">
      <SectionLabel
        className="px-3 pt-2"
        actions={
          <>
            <Button size="sm" icon={FileUp} onClick={open}>
              导入 .docx
            </Button>
            {(manuscript.text || manuscript.document) && (
              <IconButton icon={X} size="sm" label="清空文稿" onClick={() => replace(EMPTY_MANUSCRIPT)} />
            )}
          </>
        }
      >
        共享文稿
      </SectionLabel>
      {manuscript.document ? (
        <div className="flex min-h-0 flex-1 flex-col gap-2 overflow-y-auto p-3">
          <div className="flex items-center gap-2 text-sm">
            <FileText className="size-4 text-accent" />
            <span className="truncate font-medium">{manuscript.document.fileName}</span>
          </div>
          <div className="flex flex-wrap gap-1">
            <Badge>{manuscript.paragraphs.length} 段</Badge>
            <Badge>{manuscript.sections.length} 节</Badge>
            <Badge tone="accent">可精修 {editable} 段</Badge>
          </div>
          <ol className="space-y-1 text-xs text-muted">
            {manuscript.sections.map((section) => (
              <li key={section.id} className="flex gap-2">
                <span className="min-w-0 flex-1 truncate">{section.title}</span>
                <span className="tabular-nums text-faint">
                  {section.editableCount}/{section.paragraphCount} 段 · {section.charCount} 字
                </span>
              </li>
            ))}
          </ol>
        </div>
      ) : (
        <div className="flex min-h-0 flex-1 flex-col p-3">
          <Textarea
            aria-label="粘贴文稿"
            className="min-h-0 flex-1 resize-none text-sm leading-relaxed"
            placeholder="粘贴论文正文（段落之间空一行），或导入 .docx 文稿"
            value={manuscript.text}
            onChange={(event) => replace(manuscriptFromText(event.target.value))}
          />
          {!manuscript.text && (
            <EmptyState
              className="mt-3"
              title="三个工作舱共用这一份文稿"
              description="投前体检、留痕精修与返修回稿都读取这里的内容。导入的 .docx 可原位导出为 Word 修订版。"
            />
          )}
        </div>
      )}
    </section>
  );
}
