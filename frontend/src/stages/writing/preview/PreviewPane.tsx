// The right half of the workspace: the manuscript's PDF. A double click on it leads to the source.

import { Download, FileType, Play } from "lucide-react";
import { useEffect } from "react";
import { useStore } from "zustand";
import { PdfViewer, preloadPdfViewer } from "@/pdf";
import { Badge, Button, EmptyState, IconButton, Kbd, LoadingState } from "@/ui";
import { compile, exportPdf, jumpToSource } from "../session/commands";
import { useWorkspace } from "../session/workspace";

export function PreviewPane() {
  const workspace = useWorkspace();
  const { pdf, revision, running, report } = useStore(workspace.build.store);
  const target = useStore(workspace.view, (view) => view.pdfTarget);
  const failed = report?.success === false;
  useEffect(() => void (running && preloadPdfViewer()), [running]);
  return (
    <section aria-label="PDF 预览" className="flex min-h-0 flex-1 flex-col bg-sunken [&>div>:first-child]:h-9">
      {pdf ? (
        <PdfViewer
          key={pdf}
          source={workspace.folder.absolute(pdf)}
          revision={revision}
          target={target}
          onPoint={(point) => jumpToSource(workspace, point)}
          toolbarStart={
            failed ? (
              <Badge tone="warning" className="@max-sm:hidden">
                上次成功的结果
              </Badge>
            ) : (
              <span className="pl-1 text-2xs text-faint @max-md:hidden">双击跳转源码</span>
            )
          }
          toolbarEnd={<IconButton icon={Download} size="sm" label="导出 PDF" onClick={() => exportPdf(workspace)} />}
        />
      ) : running ? (
        <LoadingState label="正在编译…" />
      ) : (
        <EmptyState
          icon={FileType}
          title={failed ? "编译未能生成 PDF" : "还没有 PDF"}
          description={failed ? "点击下方的问题即可跳到出错的行。" : "编译后，排版结果会显示在这里。"}
        >
          <Button icon={Play} onClick={() => compile(workspace)}>
            开始编译 <Kbd>Ctrl+Enter</Kbd>
          </Button>
        </EmptyState>
      )}
    </section>
  );
}
