// The line under the workspace: how the last compile went, and where the cursor and the files stand.

import { CircleAlert, GitBranch, TriangleAlert } from "lucide-react";
import { useStore } from "zustand";
import { cx, Spinner } from "@/ui";
import { isDirty } from "../session/buffers";
import { latexSettings } from "../session/settings";
import { useWorkspace } from "../session/workspace";

export function StatusBar() {
  const { build, buffers, repository, view } = useWorkspace();
  const { running, report } = useStore(build.store);
  const { cursor, problemsOpen } = useStore(view);
  const git = useStore(repository.store, (state) => state.status);
  const unsaved = useStore(buffers.store, (tabs) => [...tabs.buffers.values()].some(isDirty));
  const { autoCompile } = latexSettings.useValue();
  const errors = report?.findings.filter(({ severity }) => severity === "error").length ?? 0;
  const warnings = (report?.findings.length ?? 0) - errors;

  return (
    <footer className="flex h-6.5 shrink-0 items-center gap-4 border-t bg-canvas pr-3 text-2xs whitespace-nowrap text-faint tabular-nums">
      <button
        type="button"
        aria-label={`${errors} 个错误，${warnings} 个警告`}
        aria-expanded={problemsOpen}
        onClick={() => view.setState({ problemsOpen: !problemsOpen })}
        className="-mr-3 flex h-full items-center gap-1 px-3 hover:bg-hover"
      >
        <CircleAlert className={cx("size-3", errors > 0 && "text-danger")} />
        {errors}
        <TriangleAlert className={cx("ml-1.5 size-3", warnings > 0 && "text-warning")} />
        {warnings}
      </button>
      <p role="status" aria-label="编译状态" className="flex min-w-0 flex-1 items-center gap-1.5">
        {running && <Spinner className="size-3" />}
        <span className={cx("truncate", !running && (report?.success ? "text-success" : "text-danger"))}>
          {running ? "正在编译…" : report?.summary}
        </span>
      </p>
      {autoCompile && <span>自动编译</span>}
      {git?.isRepo && (
        <span className="flex items-center gap-1">
          <GitBranch className="size-3" />
          {git.branch}
          {git.changes.length > 0 && "*"}
        </span>
      )}
      <span>
        行 {cursor.line}，列 {cursor.column}
      </span>
      <span>{unsaved ? "未保存" : "已保存"}</span>
    </footer>
  );
}
