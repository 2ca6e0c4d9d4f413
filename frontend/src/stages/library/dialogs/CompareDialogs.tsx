// Reading several papers together. Both dialogs can be closed while the model writes, and show the answer again later.

import { Copy, FileText, Square, Table2 } from "lucide-react";
import { useState } from "react";
import { ModelNotice } from "@/app/settings/ModelNotice";
import { sendToWordEditor } from "@/app/state/handoffs";
import { useModelsConfigured } from "@/app/state/models";
import type { LibraryPaper } from "@/native/library";
import { Button, copyText, Dialog, EmptyState, Input, LoadingState } from "@/ui";
import { Answer } from "../chat/Answer";
import { Chat } from "../chat/Chat";
import { buildMatrix, conversationKey, useConversation } from "../chat/conversations";
import { hideDialog } from "../view";

function describe(papers: LibraryPaper[]): string {
  const indexed = papers.filter((paper) => paper.is_indexed).length;
  const rest = indexed < papers.length ? "，其余只能依据摘要与题录" : "";
  return `共 ${papers.length} 篇文献，其中 ${indexed} 篇有页级索引${rest}。`;
}

export function MatrixDialog({ papers }: { papers: LibraryPaper[] }) {
  const { messages, pending } = useConversation(conversationKey("matrix", papers)) ?? {};
  const usable = useModelsConfigured();
  const [aspect, setAspect] = useState("");
  const matrix = pending?.answer ?? messages?.[0];
  return (
    <Dialog
      title="文献对比矩阵"
      description={describe(papers)}
      size="xl"
      bodyClassName="flex h-150 flex-col"
      onClose={hideDialog}
      onSubmit={() => !pending && buildMatrix(papers, aspect)}
    >
      <div className="flex items-center gap-2 border-b px-5 pt-1 pb-3 [&>button]:h-8">
        <Input
          aria-label="对比侧重点"
          placeholder="对比侧重点（可选），例如：计算开销与可扩展性"
          value={aspect}
          onChange={(event) => setAspect(event.target.value)}
        />
        {pending ? (
          <Button key="stop" icon={Square} onClick={pending.stop}>
            停止
          </Button>
        ) : (
          <Button type="submit" variant="primary" disabled={!usable}>
            {matrix ? "重新生成" : "生成矩阵"}
          </Button>
        )}
        <Button icon={Copy} disabled={!matrix?.content} onClick={() => copyText(matrix!.content, "已复制 Markdown")}>
          复制
        </Button>
        <Button
          icon={FileText}
          disabled={!matrix?.content}
          onClick={() => {
            hideDialog();
            sendToWordEditor({
              kind: "markdown",
              title: "文献对比矩阵",
              markdown: `# 文献对比矩阵\n\n${matrix!.content}`,
            });
          }}
        >
          发送到 Word
        </Button>
      </div>
      <div className="flex min-h-0 flex-1 flex-col overflow-y-auto px-5 py-4">
        <ModelNotice className="mb-3" />
        {matrix?.content ? (
          <Answer message={matrix} papers={papers} />
        ) : pending ? (
          <LoadingState label="正在汇总各篇的证据…" />
        ) : (
          <EmptyState
            icon={Table2}
            title="一张表看清各篇的异同"
            description="逐篇对比痛点、技术路线、结果与局限，并归纳研究空白。"
          />
        )}
      </div>
    </Dialog>
  );
}

export function CrossQuestionsDialog({ papers }: { papers: LibraryPaper[] }) {
  return (
    <Dialog
      title="跨文献问答"
      description={describe(papers)}
      size="lg"
      bodyClassName="flex h-150 flex-col border-t px-2 pb-2"
      onClose={hideDialog}
    >
      <Chat conversation={conversationKey("questions", papers)} papers={papers} />
    </Dialog>
  );
}
