// The files that a session has changed, and what each held before. The agent keeps snapshots only inside a git
// repository, so the earlier text is worked out from the session's own tool calls, which are stored with it.

import { applyPatch, parsePatch, reversePatch } from "diff";
import { inWorkspace, resultOf, toolName } from "@/agent/model/tools";
import { tidyPath } from "@/lib/paths";
import { isRecord } from "@/lib/values";
import type { MessagePart } from "@/native/agentRecords";
import type { WorkspaceFile } from "@/native/workspace";
import { text } from "@/storage/stored";
import { isPreviewed } from "./files";

type Step =
  /** The whole text at that moment is known: the file was read, or did not exist. */
  | { kind: "seen"; text: string }
  /** Gives the text before the change, or null when it does not fit. */
  | { kind: "changed"; undo: (after: string) => string | null }
  | { kind: "overwritten" };

export interface ChangedFile {
  path: string;
  steps: Step[];
}

const CREATED: Step[] = [{ kind: "seen", text: "" }, { kind: "overwritten" }];

function undoPatch(after: string, patch: string): string | null {
  const [change] = parsePatch(patch);
  const before = change && applyPatch(after, reversePatch(change));
  return typeof before === "string" ? before : null;
}

const patched = (patch: string): Step => ({ kind: "changed", undo: (after) => undoPatch(after, patch) });

/** The agent's patches leave out the indentation that their lines share, so the replaced text is tried first. */
function edited({ oldString, newString }: Record<string, unknown>, patch: string): Step {
  function undo(after: string) {
    const around = newString ? after.split(text(newString)) : [];
    return around.length === 2 ? around.join(text(oldString)) : undoPatch(after, patch);
  }
  return { kind: "changed", undo };
}

function withoutEntry(key: string): Step {
  const entry = new RegExp(`\\n?@\\w+\\s*\\{${key.replace(/\W/g, "\\$&")},[^]*?(?=\\n@|$)`);
  return { kind: "changed", undo: (after) => after.replace(entry, "") };
}

/** A command does not say what it wrote, so the text files last written while it ran are taken to be its work. */
function writtenDuring({ state }: MessagePart, files: WorkspaceFile[]): string[] {
  const { start = 0, end = 0 } = state?.time ?? {};
  return files
    .filter(({ modified_ms, rel_path }) => modified_ms > start && modified_ms <= end && !isPreviewed(rel_path))
    .map((file) => file.rel_path);
}

function stepsOf(call: MessagePart, files: WorkspaceFile[]): [path: string, steps: Step[]][] {
  const { input = {}, metadata = {} } = call.state ?? {};
  const path = text(input.filePath);
  switch (toolName(call)) {
    case "read": {
      const shown = isRecord(metadata.display) ? metadata.display : {};
      const whole = shown.type === "file" && shown.lineStart === 1 && !shown.truncated;
      return whole ? [[path, [{ kind: "seen", text: `${shown.text}\n` }]]] : [];
    }
    case "write":
      return [[path, metadata.exists ? [{ kind: "overwritten" }] : CREATED]];
    case "edit":
      return [[path, input.oldString ? [edited(input, text(metadata.diff))] : CREATED]];
    case "apply_patch":
      return (Array.isArray(metadata.files) ? metadata.files.filter(isRecord) : []).map((file) => [
        text(file.filePath),
        file.type === "add" ? CREATED : [patched(text(file.patch))],
      ]);
    case "add_verified_ref": {
      const { status, bib_path, cite_key } = resultOf(call) ?? {};
      return status === "added" ? [[text(bib_path), [withoutEntry(text(cite_key))]]] : [];
    }
    case "bash":
    case "sync_metrics_tex":
      return writtenDuring(call, files).map((written) => [written, [{ kind: "overwritten" }]]);
    default:
      return [];
  }
}

export function changedFiles(calls: MessagePart[], workspaceDir: string, files: WorkspaceFile[]): ChangedFile[] {
  const finished = calls.filter(({ state }) => state?.status === "completed");
  const byPath = new Map<string, Step[]>();
  for (const [named, steps] of finished.flatMap((call) => stepsOf(call, files))) {
    const path = tidyPath(inWorkspace(named, workspaceDir));
    byPath.set(path, [...(byPath.get(path) ?? []), ...steps]);
  }
  return [...byPath]
    .filter(([, steps]) => steps.some(({ kind }) => kind !== "seen"))
    .map(([path, steps]) => ({ path, steps }));
}

/** The text before the session's first change, given the text now. Null when it cannot be known. */
export function originalText({ steps }: ChangedFile, current: string): string | null {
  const undoBack = (after: string | null, step: Step) => {
    if (step.kind === "seen") return after ?? step.text;
    return step.kind === "changed" && after !== null ? step.undo(after) : null;
  };
  return steps.reduceRight(undoBack, current);
}
