import { useLayoutEffect, useRef } from "react";
import { createModel, monaco, useEditorTheme, withDefaults } from "./monaco";
import type { DiffEditorProps } from "./types";

export default function SourceDiff({ path, original, modified, inline, options }: DiffEditorProps) {
  const host = useRef<HTMLDivElement>(null);
  useEditorTheme();

  useLayoutEffect(() => {
    const editor = monaco.editor.createDiffEditor(host.current!, {
      ...withDefaults(options),
      readOnly: true,
      renderSideBySide: !inline,
      renderSideBySideInlineBreakpoint: 760,
      renderOverviewRuler: false,
      renderGutterMenu: false,
      ignoreTrimWhitespace: false,
      hideUnchangedRegions: { enabled: true },
    });
    // Monaco stops wrapping the original while it shows one column, and forgets to start again with two.
    const left = editor.getOriginalEditor();
    left.onDidChangeConfiguration(() => {
      if (left.getRawOptions().wordWrapOverride2 === "off") left.updateOptions({ wordWrapOverride2: "inherit" });
    });
    left.updateOptions({ wordWrapOverride2: "inherit" });
    const models = { original: createModel(path, original), modified: createModel(path, modified) };
    editor.setModel(models);
    return () => {
      editor.dispose();
      models.original.dispose();
      models.modified.dispose();
    };
  }, [path, original, modified, inline, options]);

  return (
    <div className="relative min-h-0 min-w-0 flex-1">
      <div ref={host} className="absolute inset-0" />
    </div>
  );
}
