// The project's git repository: its status and history, and the actions on it, one at a time.

import { applyPatch, parsePatch, reversePatch } from "diff";
import { createStore } from "zustand";
import { gitDiff, gitFetch, gitGraph, gitLog, gitStatus } from "@/native/git";
import type { GitFileChange, GitLogEntry, GitStatus } from "@/native/git";
import { reportError } from "@/ui";
import type { Buffers } from "../session/buffers";
import { stageShown, type ProjectFolder } from "../session/folder";
import { editorSettings } from "../session/settings";
import type { Comparison } from "../session/workspace";

interface RepositoryState {
  /** Null until first read. */
  status: GitStatus | null;
  graph: string[];
  log: GitLogEntry[];
  /** The name of the action under way. */
  busy: string | null;
  /** The commit message being written; it outlives the panel. */
  message: string;
}

const NO_REPOSITORY: GitStatus = {
  branch: "",
  remote: null,
  ahead: 0,
  behind: 0,
  hasUpstream: false,
  hasCommits: false,
  changes: [],
  isRepo: false,
};

/** A rename is listed as "old -> new". */
export const pathsOf = ({ path, status }: GitFileChange) => (status === "renamed" ? path.split(" -> ") : [path]);
export const currentPathOf = (change: GitFileChange) => pathsOf(change).at(-1)!;

/** The text before `patch`; null when the patch does not lead to `text`. */
function textBefore(text: string, patch: string): string | null {
  const [changes] = parsePatch(patch);
  if (!changes?.hunks.length) return text;
  const before = applyPatch(text, reversePatch(changes));
  return before === false ? null : before;
}

export class Repository {
  readonly store = createStore<RepositoryState>(() => ({ status: null, graph: [], log: [], busy: null, message: "" }));
  private latestLoad = 0;

  constructor(
    private readonly folder: ProjectFolder,
    private readonly buffers: Buffers,
    /** Reads the whole project again, since an action may have changed any file. */
    private readonly catchUp: () => Promise<void>,
  ) {}

  async reload() {
    const load = ++this.latestLoad;
    const status = await this.folder.run(gitStatus).catch(() => NO_REPOSITORY);
    const history = <Entry>(read: (folder: string) => Promise<Entry[]>) =>
      status.isRepo ? this.folder.run(read).catch(() => []) : [];
    const [graph, log, changes] = await Promise.all([history(gitGraph), history(gitLog), this.allChanges(status)]);
    if (load === this.latestLoad) this.store.setState({ status: { ...status, changes }, graph, log });
  }

  /** Runs `action` on the files as the user sees them, and tells whether it succeeded. `name` heads its failure. */
  async perform(name: string, action: (folder: string) => Promise<unknown>): Promise<boolean> {
    if (this.store.getState().busy) return false;
    this.store.setState({ busy: name });
    try {
      if (!(await this.buffers.saveAll())) throw new Error("有修改未能保存");
      await this.folder.run(action);
      return true;
    } catch (error) {
      reportError(`${name}失败`, error);
      return false;
    } finally {
      await this.catchUp();
      this.store.setState({ busy: null });
    }
  }

  /** Gives the function that ends it. The wait starts anew after each fetch, so fetches never overlap. */
  fetchPeriodically(): () => void {
    let timer: ReturnType<typeof setTimeout>;
    const wait = () => {
      if (!this.folder.closed) timer = setTimeout(fetchIfDue, editorSettings.get().gitAutoFetchIntervalSeconds * 1000);
    };
    const fetchIfDue = async () => {
      const { status, busy } = this.store.getState();
      const visible = stageShown.getState() && document.visibilityState === "visible";
      if (editorSettings.get().gitAutoFetchEnabled && status?.remote && visible && !busy) {
        // Being offline is no news; a fetch that the user asks for shows the cause.
        await this.folder.run(gitFetch).catch(() => {});
        await this.reload();
      }
      wait();
    };
    wait();
    return () => clearTimeout(timer);
  }

  /** The core gives patches only, so the older versions are worked out backwards from the file on disk. */
  async versionsOf(change: GitFileChange): Promise<Comparison["content"]> {
    const path = currentPathOf(change);
    if (path.endsWith("/")) return `${path} 是尚未跟踪的文件夹，暂存后可逐个查看其中的文件。`;
    const working = await this.folder.readIfPresent(path).catch(() => undefined);
    if (working === undefined) return `${path} 不是文本文件，无法逐行比较。`;
    if (change.status === "untracked") return { original: "", modified: working ?? "" };

    const patch = (staged: boolean) => this.folder.run((folder) => gitDiff(folder, path, staged));
    const unstaged = await patch(false);
    const indexed = textBefore(working ?? "", unstaged);
    if (!change.staged) return indexed === null ? unstaged : { original: indexed, modified: working ?? "" };
    const staged = await patch(true);
    const committed = indexed === null ? null : textBefore(indexed, staged);
    return indexed === null || committed === null ? staged : { original: committed, modified: indexed };
  }

  /** The status names a file once, so edits made after staging it would go unseen and miss the commit. */
  private async allChanges({ changes }: GitStatus): Promise<GitFileChange[]> {
    const staged = changes.filter((change) => change.staged).map(currentPathOf);
    if (staged.length === 0) return changes;
    const patch = await this.folder.run((folder) => gitDiff(folder, null)).catch(() => "");
    const editedSince = staged.filter((path) => patch.includes(`diff --git a/${path} b/${path}\n`));
    return [...changes, ...editedSince.map((path): GitFileChange => ({ path, status: "modified", staged: false }))];
  }
}
