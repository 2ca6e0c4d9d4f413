// The staged or the unstaged files, with what can be done to each.

import { Minus, Plus, Undo2 } from "lucide-react";
import { baseName, parentPath } from "@/lib/paths";
import { gitAdd, gitDiscardAll, gitDiscardFile, gitUnstage, type GitFileChange } from "@/native/git";
import { confirm, cx, IconButton, reportError, SectionLabel } from "@/ui";
import { useWorkspace, type Workspace } from "../session/workspace";
import { currentPathOf, pathsOf } from "./repository";

const MARKS: Record<GitFileChange["status"], [letter: string, name: string, colour: string]> = {
  modified: ["M", "已修改", "text-warning"],
  added: ["A", "新增", "text-success"],
  deleted: ["D", "已删除", "text-danger"],
  renamed: ["R", "已重命名", "text-accent"],
  untracked: ["U", "未跟踪", "text-success"],
};

async function showDiff(workspace: Workspace, change: GitFileChange) {
  const path = currentPathOf(change);
  try {
    await workspace.buffers.save(path);
    const content = await workspace.repository.versionsOf(change);
    workspace.showSource({ title: `${baseName(path)}（${change.staged ? "已暂存" : "未暂存"}）`, path, content });
  } catch (error) {
    reportError("读取差异失败", error);
  }
}

/** Without a change, all that are not staged. */
async function discard({ repository }: Workspace, change?: GitFileChange) {
  const consequence = change?.status === "untracked" ? "它尚未被跟踪，将被删除" : "未暂存的修改将被还原";
  const confirmed = await confirm({
    title: change ? `放弃 ${change.path} 的更改？` : "放弃全部更改？",
    message: `${consequence}${change ? "" : "，未跟踪的文件将被删除"}。此操作无法撤销。`,
    confirmLabel: "放弃更改",
    danger: true,
  });
  if (!confirmed) return;
  await repository.perform("放弃更改", (dir) => (change ? gitDiscardFile(dir, change.path) : gitDiscardAll(dir)));
}

export function Changes({ changes, staged }: { changes: GitFileChange[]; staged: boolean }) {
  const workspace = useWorkspace();
  const listed = changes.filter((change) => change.staged === staged);
  if (listed.length === 0) return null;

  const title = staged ? "已暂存" : "更改";
  const [verb, icon, command] = staged ? ["取消暂存", Minus, gitUnstage] : ["暂存", Plus, gitAdd];
  const buttons = (change?: GitFileChange) => {
    const label = (action: string) => (change ? `${action} ${change.path}` : `全部${action}`);
    const files = (change ? [change] : listed).flatMap(pathsOf);
    const toggle = () => workspace.repository.perform(verb, (dir) => command(dir, files));
    return (
      <>
        {!staged && (
          <IconButton icon={Undo2} size="sm" label={label("放弃")} onClick={() => discard(workspace, change)} />
        )}
        <IconButton icon={icon} size="sm" label={label(verb)} onClick={toggle} />
      </>
    );
  };

  return (
    <section aria-label={title} className="px-1.5">
      <SectionLabel className="pl-1.5" actions={buttons()}>
        {title} · {listed.length}
      </SectionLabel>
      <ul>
        {listed.map((change) => {
          const [letter, name, colour] = MARKS[change.status];
          const path = currentPathOf(change);
          return (
            <li key={change.path} className="group flex h-6.5 items-center gap-0.5 rounded-md hover:bg-hover">
              <button
                type="button"
                title={`${change.path} · ${name}`}
                onClick={() => showDiff(workspace, change)}
                className="flex h-full min-w-0 flex-1 items-center gap-2 rounded-md pl-1.5 text-left"
              >
                <span className={cx("w-2.5 shrink-0 font-mono text-2xs font-semibold", colour)}>{letter}</span>
                <span className={cx("truncate", change.status === "deleted" && "line-through")}>{baseName(path)}</span>
                <span className="flex-1 truncate text-xs text-faint">{parentPath(path)}</span>
              </button>
              <span className="flex gap-0.5 opacity-0 group-focus-within:opacity-100 group-hover:opacity-100">
                {buttons(change)}
              </span>
            </li>
          );
        })}
      </ul>
    </section>
  );
}
