// The verdict of the integrity gates and the errors of the last compile. Each finding leads to its line.

import { RotateCw, ShieldAlert, ShieldCheck, Wrench } from "lucide-react";
import { useCanSend } from "@/agent/hooks";
import { DiagnosticList, type Finding } from "@/latex/DiagnosticList";
import type { IntegrityReport } from "@/native/manuscript";
import { Button, cx, EmptyState, SectionLabel } from "@/ui";
import { runGates } from "../model/commands";
import { useInventory, useWorkshop, useWorkshopState } from "../model/workshop";
import { fixRequest } from "../prompts";

export function GatesPanel() {
  const { integrity } = useInventory();
  const compileErrors = useWorkshopState((state) => state.compileErrors);
  const findings = integrity.issues.map((issue): Finding => ({
    ...issue,
    severity: issue.severity === "blocking" ? "error" : "warning",
  }));
  if (!integrity.has_main_tex) {
    const description = "有了主稿之后，这里会检查引用是否核验、图表是否齐全、是否留有占位符。";
    return <EmptyState icon={ShieldCheck} title="还没有可检查的稿件" description={description} />;
  }
  return (
    <div className="min-h-0 flex-1 overflow-y-auto">
      <div className="mx-auto max-w-3xl space-y-4 p-4">
        <Verdict report={integrity} />
        <Findings label="编译错误" findings={compileErrors} />
        <Findings label="阻塞问题" findings={findings.filter(({ severity }) => severity === "error")} />
        <Findings label="提示" findings={findings.filter(({ severity }) => severity === "warning")} />
      </div>
    </div>
  );
}

function Verdict({ report }: { report: IntegrityReport }) {
  const workshop = useWorkshop();
  const Icon = report.passed ? ShieldCheck : ShieldAlert;
  const figures = {
    引用的文献: report.cited_key_count,
    已核验: report.verified_citation_count,
    缺失的图: report.missing_figures.length,
    占位符: report.placeholder_count,
  };
  return (
    <section aria-label="门禁结论" className="rounded-lg border bg-surface">
      <div className="flex items-center gap-3 p-3">
        <Icon className={cx("size-7", report.passed ? "text-success" : "text-danger")} />
        <div className="min-w-0 flex-1">
          <p className="text-base font-medium">{report.passed ? "门禁已通过" : "门禁未通过"}</p>
          <p className="text-xs text-muted">
            {report.blocking_count} 项阻塞问题 · {report.warning_count} 项提示
          </p>
        </div>
        <Button icon={RotateCw} onClick={() => runGates(workshop)}>
          完整性检查
        </Button>
      </div>
      <dl className="grid grid-cols-4 divide-x border-t">
        {Object.entries(figures).map(([name, count]) => (
          <div key={name} className="px-3 py-2">
            <dt className="text-xs text-faint">{name}</dt>
            <dd className="text-lg tabular-nums">{count}</dd>
          </div>
        ))}
      </dl>
    </section>
  );
}

function Findings({ label, findings }: { label: string; findings: Finding[] }) {
  const workshop = useWorkshop();
  const canSend = useCanSend();
  if (findings.length === 0) return null;
  const fix = (
    <Button
      size="sm"
      variant="ghost"
      icon={Wrench}
      disabled={!canSend}
      onClick={() => workshop.revise(fixRequest(findings))}
    >
      交给智能体修复
    </Button>
  );
  return (
    <section aria-label={label}>
      <SectionLabel actions={fix} className="mb-1">
        {label} · {findings.length}
      </SectionLabel>
      <div className="rounded-lg border bg-surface">
        <DiagnosticList findings={findings} onJump={(file, line) => workshop.openFile(file, line)} />
      </div>
    </section>
  );
}
