// The formatting audit beside the pages: the profile the document is held to (built in, or taken from a template
// .docx and kept), the score with its counts, and the findings by gravity; a click on a finding shows its block.
// When the core's audit gives no report, the page's own audit of the same tree fills the panel and says so.

import type { Editor } from "@tiptap/core";
import { FileUp, RotateCw, Trash2, X } from "lucide-react";
import { useCallback, useEffect, useState } from "react";
import { errorText } from "@/lib/errors";
import { baseName } from "@/lib/paths";
import { fromPath } from "@/native/docx";
import {
  auditDocument,
  extractTemplateProfile,
  type AuditInspection,
  type AuditIssue,
  type AuditReport,
  type FormatProfile,
} from "@/native/docxAudit";
import { pickFile } from "@/native/plugins";
import { chooseWordProfile, dropWordProfile, keepWordProfile, wordProfiles } from "@/storage/wordProfiles";
import { Badge, Banner, Button, confirm, EmptyState, IconButton, LoadingState, reportError, Select, toast } from "@/ui";
import { auditTree } from "./audit";
import { useWordSession, type WordDocument } from "./session";
import { toEditorNode } from "./tree";

const BUILT_IN = "builtin";
const BUILT_IN_NAME = "中文核心期刊（GB/T 通用）";

const GRAVITY: { severity: AuditIssue["severity"]; label: string; tone: "danger" | "warning" | "success" }[] = [
  { severity: "error", label: "必改", tone: "danger" },
  { severity: "warn", label: "建议优化", tone: "warning" },
  { severity: "pass", label: "已通过", tone: "success" },
];

/** What the audit is told of the package: both flags stand for "the editor loses something here". */
function inspectionOf(document: WordDocument | null): AuditInspection | null {
  const lost = document?.inspection?.lost_features;
  if (!lost) return null;
  return { is_complex_ooxml: lost.length > 0, is_protected: lost.length > 0, lost_features: lost };
}

/** The document position just inside the top-level block of that index. */
function blockPosition(editor: Editor, index: number): number | null {
  const { doc } = editor.state;
  if (index >= doc.childCount) return null;
  let position = 0;
  for (let i = 0; i < index; i++) position += doc.child(i).nodeSize;
  return position + 1;
}

/** A report of the page's own audit carries why the core's gave none. */
type Run = { state: "running" } | { state: "done"; report: AuditReport; ownAuditBecause?: string };

export function AuditPanel({ editor, onClose }: { editor: Editor; onClose: () => void }) {
  const [kept, setKept] = useState(() => wordProfiles.read());
  const [run, setRun] = useState<Run>({ state: "running" });
  const [extracting, setExtracting] = useState(false);
  const profile = kept.profiles.find(({ id }) => id === kept.activeId) ?? null;

  const audit = useCallback(async () => {
    setRun({ state: "running" });
    const tree = toEditorNode(editor.getJSON());
    const inspection = inspectionOf(useWordSession.getState().document);
    const ownAudit = (because: string) =>
      setRun({ state: "done", report: auditTree(tree, profile, inspection), ownAuditBecause: because });
    try {
      const report = await auditDocument(tree, profile, inspection);
      if (report.ok) setRun({ state: "done", report });
      else ownAudit(report.error ?? "");
    } catch (error) {
      ownAudit(errorText(error));
    }
  }, [editor, profile]);
  useEffect(() => void audit(), [audit]);

  const extract = async () => {
    const path = await pickFile({
      title: "选择 Word 模板",
      filters: [{ name: "Word Document", extensions: ["docx"] }],
    });
    if (!path) return;
    setExtracting(true);
    try {
      const reply = await extractTemplateProfile(fromPath(path), baseName(path));
      setKept(keepWordProfile(reply.profile));
      toast.success(`已提取并启用「${reply.profile.name}」`);
    } catch (error) {
      reportError("提取模板规范失败: ", error);
    } finally {
      setExtracting(false);
    }
  };

  const drop = async (chosen: FormatProfile) => {
    if (await confirm({ title: `删除规范「${chosen.name}」？`, confirmLabel: "删除", danger: true })) {
      setKept(dropWordProfile(chosen.id));
    }
  };

  const options = [
    { value: BUILT_IN, label: BUILT_IN_NAME },
    ...kept.profiles.map(({ id, name }) => ({ value: id, label: name })),
  ];
  return (
    <aside className="flex w-[320px] shrink-0 flex-col border-l bg-surface" aria-label="规范体检">
      <div className="flex h-10 shrink-0 items-center gap-1 border-b px-3">
        <span className="flex-1 text-sm font-medium">规范体检</span>
        <IconButton icon={RotateCw} label="重新体检" onClick={() => void audit()} />
        <IconButton icon={X} label="关闭规范体检" onClick={onClose} />
      </div>
      <div className="space-y-2 border-b p-3">
        <div className="flex items-center gap-1">
          <Select
            label="排版规范"
            className="min-w-0 flex-1"
            value={kept.activeId ?? BUILT_IN}
            options={options}
            onChange={(value) => setKept(chooseWordProfile(value === BUILT_IN ? null : value))}
          />
          {profile && <IconButton icon={Trash2} label="删除此规范" onClick={() => void drop(profile)} />}
        </div>
        <p className="text-2xs text-muted">
          {profile?.description ?? "默认中文核心期刊规范"}，导出 Word 时按此规范排版。
        </p>
        <Button size="sm" icon={FileUp} disabled={extracting} onClick={() => void extract()}>
          {extracting ? "正在提取模板规范…" : "从 Word 模板提取规范"}
        </Button>
      </div>
      <AuditResult run={run} editor={editor} />
    </aside>
  );
}

function AuditResult({ run, editor }: { run: Run; editor: Editor }) {
  if (run.state === "running") return <LoadingState label="正在按规范体检…" />;
  const { report, ownAuditBecause } = run;
  const show = (issue: AuditIssue) => {
    const position = issue.blockIndex > 0 || issue.snippet ? blockPosition(editor, issue.blockIndex) : null;
    if (position !== null) editor.chain().focus().setTextSelection(position).scrollIntoView().run();
  };
  return (
    <div className="min-h-0 flex-1 overflow-y-auto">
      {ownAuditBecause !== undefined && (
        <Banner tone="warning" className="mx-3 mt-3">
          原生体检引擎未返回结果{ownAuditBecause ? `（${ownAuditBecause}）` : ""}，以下为页面内置体检的报告。
        </Banner>
      )}
      <div className="flex items-baseline gap-2 px-3 pt-3">
        <span className="font-serif text-3xl tabular-nums" aria-label="体检得分">
          {report.score}
        </span>
        <span className="text-xs text-faint">/ 100</span>
      </div>
      <p className="px-3 pt-1 text-xs text-muted">{report.summary}</p>
      <dl className="grid grid-cols-3 gap-1 p-3 text-2xs">
        {(
          [
            ["标题", report.stats.headings],
            ["正文段落", report.stats.bodyParagraphs],
            ["表格", report.stats.tables],
            ["三线表", report.stats.threeLineTables],
            ["图片", report.stats.images],
            ["参考文献", report.stats.references],
          ] as const
        ).map(([label, count]) => (
          <div key={label} className="rounded-md border px-2 py-1">
            <dt className="text-faint">{label}</dt>
            <dd className="tabular-nums">{count}</dd>
          </div>
        ))}
      </dl>
      {report.issues.length === 0 ? (
        <EmptyState title="没有体检项" description="文稿为空或没有可检查的内容。" />
      ) : (
        GRAVITY.map(({ severity, label, tone }) => {
          const issues = report.issues.filter((issue) => issue.severity === severity);
          if (issues.length === 0) return null;
          return (
            <section key={severity} className="px-2 pb-2" aria-label={label}>
              <h3 className="px-1 pb-1 text-2xs font-medium text-faint">
                {label} · {issues.length}
              </h3>
              <ul className="space-y-1.5">
                {issues.map((issue) => (
                  <li key={issue.id}>
                    <button
                      type="button"
                      className="w-full rounded-lg border p-2 text-left text-xs hover:bg-hover"
                      data-issue={issue.id}
                      onClick={() => show(issue)}
                    >
                      <span className="flex items-center gap-1.5">
                        <Badge tone={tone}>{issue.category}</Badge>
                        {issue.fixable && severity !== "pass" && <Badge>可一键排版</Badge>}
                      </span>
                      <span className="mt-1 block font-medium">{issue.title}</span>
                      {issue.snippet && <span className="mt-0.5 block truncate text-ink">「{issue.snippet}」</span>}
                      <span className="mt-0.5 block text-muted">{issue.detail}</span>
                    </button>
                  </li>
                ))}
              </ul>
            </section>
          );
        })
      )}
    </div>
  );
}
