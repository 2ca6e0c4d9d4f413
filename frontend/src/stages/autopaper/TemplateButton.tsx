// Choosing the template that the agent is to follow.

import { LayoutTemplate } from "lucide-react";
import { useState } from "react";
import type { LatexTemplate } from "@/latex/templates/catalogue";
import { WritingTemplateLibrary } from "@/latex/templates/WritingTemplateLibrary";
import { attempt, Button, Dialog, IconButton } from "@/ui";
import { attachTemplate } from "./model/commands";
import { useWorkshop } from "./model/workshop";

export function TemplateButton() {
  const [open, setOpen] = useState(false);
  return (
    <>
      <IconButton icon={LayoutTemplate} label="选择论文模板" tooltipSide="top" onClick={() => setOpen(true)} />
      {open && <TemplateChoice onClose={() => setOpen(false)} />}
    </>
  );
}

function TemplateChoice({ onClose }: { onClose: () => void }) {
  const workshop = useWorkshop();
  const [template, setTemplate] = useState<LatexTemplate>();
  const [busy, setBusy] = useState(false);
  async function attach() {
    setBusy(true);
    if (await attempt("添加模板失败", () => attachTemplate(workshop, template!))) onClose();
    setBusy(false);
  }
  const footer = (
    <>
      <span className="mr-auto truncate text-xs text-muted">{template && `已选择：${template.title}`}</span>
      <Button onClick={onClose}>取消</Button>
      <Button variant="primary" disabled={!template} busy={busy} onClick={attach}>
        使用此模板
      </Button>
    </>
  );
  return (
    <Dialog
      size="xl"
      title="论文模板"
      description="模板会作为参考交给智能体；在你提出要求之前，现有稿件不会改动。"
      onClose={onClose}
      footer={footer}
      bodyClassName="flex h-120 flex-col px-5 pt-1 pb-4"
    >
      <WritingTemplateLibrary className="flex-1" chosen={template?.id ?? ""} onChoose={setTemplate} />
    </Dialog>
  );
}
