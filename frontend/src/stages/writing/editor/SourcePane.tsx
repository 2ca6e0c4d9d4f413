// The left half of the workspace: the tabs and what the chosen one holds.

import { FileText } from "lucide-react";
import { useMemo, useState } from "react";
import { useStore } from "zustand";
import { CodeEditor, DiffEditor, type EditorOptions } from "@/editor";
import { fileKind } from "@/files/tree";
import { assetUrl } from "@/native/bridge";
import { PdfViewer } from "@/pdf";
import { Button, EmptyState } from "@/ui";
import { saveActiveFile } from "../session/commands";
import { editorSettings } from "../session/settings";
import { useWorkspace, type Comparison } from "../session/workspace";
import { connectEditor } from "./integration";
import { SaveTrouble } from "./SaveTrouble";
import { TabStrip } from "./TabStrip";

/** The settings are named as Monaco's options are, and it passes over the others. */
function useEditorOptions(): EditorOptions {
  const settings = editorSettings.useValue();
  return useMemo(() => ({ ...settings, detectIndentation: false, wordBasedSuggestions: "off" }), [settings]);
}

export function SourcePane() {
  const { buffers, view } = useWorkspace();
  const active = useStore(buffers.store, (tabs) => tabs.active);
  const comparison = useStore(view, (state) => state.comparison);
  const isText = active !== null && buffers.get(active) !== undefined;
  return (
    <>
      <TabStrip />
      <SaveTrouble />
      <div hidden={!isText || comparison !== null} className="flex min-h-0 flex-1 flex-col">
        <TextEditor />
      </div>
      {comparison ? <ComparisonView {...comparison} /> : !isText && <OtherFile path={active} />}
    </>
  );
}

/** It stays mounted behind a picture or a comparison, so that each file keeps its undo history. */
function TextEditor() {
  const workspace = useWorkspace();
  const { paths, active, buffers, reveal } = useStore(workspace.buffers.store);
  const report = useStore(workspace.build.store, (build) => build.report);
  const options = useEditorOptions();
  const { vimMode } = editorSettings.useValue();
  const [lastShown, setLastShown] = useState(active);
  const path = [active, lastShown, ...paths].find((candidate) => candidate && buffers.has(candidate)) ?? null;
  if (path !== lastShown) setLastShown(path);

  const markers = useMemo(
    () => report?.findings.flatMap(({ file, line, ...rest }) => (file === path && line ? { line, ...rest } : [])),
    [report, path],
  );
  if (!path) return null;
  return (
    <CodeEditor
      {...{ path, markers, reveal, options, vimMode }}
      value={buffers.get(path)!.text}
      openPaths={paths}
      onChange={(text, edited) => workspace.buffers.edit(edited, text)}
      onSave={() => saveActiveFile(workspace)}
      onMount={(editor, monaco) => connectEditor(workspace, editor, monaco)}
    />
  );
}

function ComparisonView({ path, content, actions = [] }: Comparison) {
  const options = useEditorOptions();
  return (
    <section aria-label="差异" className="flex min-h-0 flex-1 flex-col">
      {actions.length > 0 && (
        <div className="flex h-9 shrink-0 items-center gap-1.5 border-b px-3">
          <span className="flex-1 truncate text-xs text-faint">{path}</span>
          {actions.map(({ label, run }, index) => (
            <Button
              key={label}
              size="sm"
              variant={index === actions.length - 1 ? "primary" : "secondary"}
              onClick={run}
            >
              {label}
            </Button>
          ))}
        </div>
      )}
      {typeof content === "string" ? (
        <pre className="overflow-auto p-4 font-mono text-xs whitespace-pre-wrap text-muted">{content}</pre>
      ) : (
        <DiffEditor path={path} {...content} options={options} />
      )}
    </section>
  );
}

function OtherFile({ path }: { path: string | null }) {
  const { folder } = useWorkspace();
  if (!path)
    return <EmptyState icon={FileText} title="没有打开的文件" description="从文件列表中选择或新建一个文件。" />;
  if (fileKind(path) === "pdf") return <PdfViewer key={path} source={folder.absolute(path)} />;
  return (
    <div className="flex min-h-0 flex-1 items-center justify-center bg-sunken p-6">
      <img src={assetUrl(folder.absolute(path))} alt={path} className="max-h-full max-w-full bg-white shadow-card" />
    </div>
  );
}
