// The dialog for how papers compile and how the editor looks and behaves.

import { GitBranch, Keyboard, PanelRight, Play, SquareTerminal, Type } from "lucide-react";
import { useState } from "react";
import { readEditorSettings } from "@/storage/writer";
import { Button, Dialog, NavItem } from "@/ui";
import { editorSettings } from "../session/settings";
import {
  AppearanceSection,
  CompileSection,
  EditingSection,
  GitSection,
  MinimapSection,
  TerminalSection,
} from "./sections";

const SECTIONS = [
  { name: "LaTeX", icon: Play, Content: CompileSection },
  { name: "编辑", icon: Keyboard, Content: EditingSection },
  { name: "外观", icon: Type, Content: AppearanceSection },
  { name: "缩略图", icon: PanelRight, Content: MinimapSection },
  { name: "Git", icon: GitBranch, Content: GitSection },
  { name: "终端", icon: SquareTerminal, Content: TerminalSection },
] as const;

export function SettingsDialog({ onClose }: { onClose: () => void }) {
  const [shown, setShown] = useState<(typeof SECTIONS)[number]>(SECTIONS[0]);
  return (
    <Dialog
      size="lg"
      title="LaTeX 与编辑器设置"
      onClose={onClose}
      bodyClassName="flex h-112 border-t"
      footer={
        <>
          <Button
            variant="ghost"
            className="mr-auto -ml-2.5"
            onClick={() => editorSettings.set(readEditorSettings({}))}
          >
            恢复编辑器默认设置
          </Button>
          <Button variant="primary" onClick={onClose}>
            完成
          </Button>
        </>
      }
    >
      <nav aria-label="设置分类" className="flex w-40 shrink-0 flex-col gap-0.5 border-r bg-canvas p-2">
        {SECTIONS.map((section) => (
          <NavItem key={section.name} icon={section.icon} active={section === shown} onClick={() => setShown(section)}>
            {section.name}
          </NavItem>
        ))}
      </nav>
      <div key={shown.name} className="min-w-0 flex-1 overflow-y-auto px-5 py-1">
        <shown.Content />
      </div>
    </Dialog>
  );
}
