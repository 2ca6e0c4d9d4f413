// Findings about a manuscript, from a compile or a check. One that names a file is a button that leads there.

import { CircleAlert, TriangleAlert } from "lucide-react";
import { cx } from "@/ui";

export interface Finding {
  severity: "error" | "warning";
  message: string;
  file?: string | null;
  line?: number | null;
}

interface DiagnosticListProps {
  findings: readonly Finding[];
  onJump: (file: string, line: number) => void;
}

export function DiagnosticList({ findings, onJump }: DiagnosticListProps) {
  return (
    <ul aria-label="问题列表" className="p-1">
      {findings.map(({ severity, message, file, line }, index) => {
        const Icon = severity === "error" ? CircleAlert : TriangleAlert;
        return (
          <li key={index}>
            <button
              type="button"
              disabled={!file}
              onClick={() => file && onJump(file, line ?? 1)}
              className="flex w-full items-start gap-2 rounded-md px-2 py-1 text-left text-xs select-text enabled:hover:bg-hover"
            >
              <Icon
                aria-label={severity === "error" ? "错误" : "警告"}
                className={cx("mt-0.5 size-3.5", severity === "error" ? "text-danger" : "text-warning")}
              />
              <span className="min-w-0 flex-1 wrap-anywhere whitespace-pre-line">{message}</span>
              {file && (
                <span className="max-w-2/5 truncate font-mono text-2xs leading-4.5 text-faint">
                  {line ? `${file}:${line}` : file}
                </span>
              )}
            </button>
          </li>
        );
      })}
    </ul>
  );
}
