// What the last compile had to say: its findings, and its log.

import { Sparkles, X } from "lucide-react";
import { useState } from "react";
import { useStore } from "zustand";
import { useModelsConfigured } from "@/app/state/models";
import { DiagnosticList } from "@/latex/DiagnosticList";
import { Button, CopyButton, IconButton, Tabs } from "@/ui";
import { FIX_ERRORS_REQUEST } from "../assistant/prompts";
import { sidebarOpen } from "../session/settings";
import { useWorkspace } from "../session/workspace";

const NOTE = "px-3 py-2.5 text-xs text-faint";

export function ProblemsPanel() {
  const workspace = useWorkspace();
  const { report, manuscript } = useStore(workspace.build.store);
  const [tab, setTab] = useState<"findings" | "log">("findings");
  const canAsk = useModelsConfigured() && report?.findings.some(({ severity, file }) => severity === "error" && file);

  function askAssistant() {
    workspace.view.setState({ panel: "assistant" });
    sidebarOpen.set(true);
    void workspace.assistantFor(manuscript ?? "").ask({ content: FIX_ERRORS_REQUEST });
  }

  return (
    <>
      <div className="flex shrink-0 items-center gap-1 border-b bg-canvas px-1.5">
        <Tabs
          label="编译结果"
          className="mr-auto h-8! text-xs"
          value={tab}
          onChange={setTab}
          options={[
            { value: "findings", label: "问题", badge: report?.findings.length },
            { value: "log", label: "日志" },
          ]}
        />
        {canAsk && (
          <Button size="sm" variant="ghost" icon={Sparkles} onClick={askAssistant}>
            让助手修复
          </Button>
        )}
        {report?.log && <CopyButton text={report.log} label="复制日志" />}
        <IconButton icon={X} size="sm" label="收起" onClick={() => workspace.view.setState({ problemsOpen: false })} />
      </div>
      <div className="min-h-0 flex-1 overflow-y-auto">
        {!report ? (
          <p className={NOTE}>尚未编译。</p>
        ) : tab === "log" ? (
          <pre className="px-3 py-2 font-mono text-2xs whitespace-pre-wrap text-muted">
            {report.log || "没有日志。"}
          </pre>
        ) : report.findings.length === 0 ? (
          <p className={NOTE}>没有错误或警告。</p>
        ) : (
          <DiagnosticList findings={report.findings} onJump={(file, line) => workspace.openFile(file, line)} />
        )}
      </div>
    </>
  );
}
