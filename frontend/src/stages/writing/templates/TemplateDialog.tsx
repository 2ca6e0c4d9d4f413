// The template library inside an open project: adapt the manuscript to a template, or bring the template in as it is.

import { useEffect, useRef, useState } from "react";
import { useStore } from "zustand";
import type { LatexTemplate } from "@/latex/templates/catalogue";
import { WritingTemplateLibrary } from "@/latex/templates/WritingTemplateLibrary";
import { errorText } from "@/lib/errors";
import { Banner, Button, Dialog, toast } from "@/ui";
import { useWorkspace } from "../session/workspace";
import { adaptToTemplate, importTemplate } from "./adapt";

export function TemplateDialog({ onClose }: { onClose: () => void }) {
  const workspace = useWorkspace();
  const manuscript = useStore(workspace.build.store, (build) => build.manuscript);
  const [template, setTemplate] = useState<LatexTemplate | null>(null);
  const [busy, setBusy] = useState<"import" | "adapt" | null>(null);
  const [error, setError] = useState<string | null>(null);
  const running = useRef<AbortController>(null);
  useEffect(() => () => running.current?.abort(), []);

  async function apply(kind: "import" | "adapt") {
    if (!template) return;
    const { signal } = (running.current = new AbortController());
    setBusy(kind);
    setError(null);
    try {
      await (kind === "import" ? importTemplate(workspace, template) : adaptToTemplate(workspace, template, signal));
      toast.success(
        kind === "import" ? `已导入「${template.title}」` : `已生成「${template.title}」版式的副本，原稿未改动`,
      );
      if (!signal.aborted) onClose();
    } catch (failure) {
      setError(errorText(failure));
      setBusy(null);
    }
  }

  const canImport = template && !template.content && !busy;
  const canAdapt = template && !template.zipPath && manuscript && !busy;
  return (
    <Dialog
      size="xl"
      title="模板库"
      description="套版会复制当前稿件，由智能体按模板改写副本的导言区；原稿与正文保持不变。"
      onClose={onClose}
      onSubmit={() => {}}
      bodyClassName="flex h-120 flex-col gap-3 px-5 pt-1 pb-4"
      footer={
        <>
          <span role="status" className="mr-auto truncate text-xs text-muted">
            {busy === "adapt" ? "智能体正在改写导言区，最长约 3 分钟…" : template && `已选择：${template.title}`}
          </span>
          <Button onClick={onClose}>{busy === "adapt" ? "停止" : "取消"}</Button>
          <Button disabled={!canImport} busy={busy === "import"} onClick={() => apply("import")}>
            导入到工程
          </Button>
          <Button variant="primary" disabled={!canAdapt} busy={busy === "adapt"} onClick={() => apply("adapt")}>
            为当前稿件套版
          </Button>
        </>
      }
    >
      <WritingTemplateLibrary
        className="flex-1"
        chosen={template?.id ?? ""}
        onChoose={(next) => busy || setTemplate(next)}
      />
      {error && <Banner tone="danger">{error}</Banner>}
    </Dialog>
  );
}
