// The git panel: branch and remote, the commit box, the changed files and the history.

import { ArrowDown, ArrowUp, Check, CloudUpload, GitBranch, Link, RefreshCw } from "lucide-react";
import { useState } from "react";
import { useStore } from "zustand";
import { gitAdd, gitAddRemote, gitCommit, gitFetch, gitInit, gitPull, gitPush, type GitStatus } from "@/native/git";
import { askText, Button, EmptyState, IconButton, isComposing, LoadingState, Textarea, toast, Toolbar } from "@/ui";
import { useWorkspace } from "../session/workspace";
import { Changes } from "./Changes";
import { History } from "./History";
import { PublishDialog } from "./PublishDialog";

export function GitPanel() {
  const { repository } = useWorkspace();
  const { status, graph, log, busy } = useStore(repository.store);
  if (!status) return <LoadingState />;
  if (!status.isRepo) {
    return (
      <EmptyState
        icon={GitBranch}
        title="此工程还没有版本记录"
        description="用 Git 记下每一稿，随时比较与回退，并与合作者同步。"
      >
        <Button variant="primary" busy={busy !== null} onClick={() => repository.perform("初始化仓库", gitInit)}>
          初始化 Git 仓库
        </Button>
      </EmptyState>
    );
  }
  const refresh = () => repository.perform("刷新", async (dir) => status.remote && gitFetch(dir));
  return (
    <>
      <Toolbar className="h-9! pl-3">
        <GitBranch className="size-3.5 text-muted" />
        <span className="flex-1 truncate font-medium">{status.branch}</span>
        <IconButton icon={RefreshCw} size="sm" label="刷新" busy={busy === "刷新"} onClick={refresh} />
      </Toolbar>
      <fieldset disabled={busy !== null} className="flex min-h-0 min-w-0 flex-1 flex-col">
        <div className="flex flex-col gap-3 overflow-y-auto py-3">
          <CommitBox status={status} />
          <Changes changes={status.changes} staged />
          <Changes changes={status.changes} staged={false} />
          <History graph={graph} log={log} />
        </div>
        <Remote status={status} />
      </fieldset>
    </>
  );
}

function CommitBox({ status: { changes } }: { status: GitStatus }) {
  const { repository } = useWorkspace();
  const { message, busy } = useStore(repository.store);
  const anyStaged = changes.some((change) => change.staged);
  const ready = changes.length > 0 && message.trim() !== "";

  const commit = () =>
    repository.perform("提交", async (dir) => {
      if (!anyStaged) await gitAdd(dir, ["."]);
      toast.success(`已提交 ${await gitCommit(dir, message.trim())}`);
      repository.store.setState({ message: "" });
    });

  return (
    <div className="flex flex-col gap-2 px-3">
      <Textarea
        rows={2}
        aria-label="提交说明"
        placeholder="这一稿改了什么？（Ctrl+Enter 提交）"
        value={message}
        onChange={({ target }) => repository.store.setState({ message: target.value })}
        onKeyDown={(event) => {
          if (event.key !== "Enter" || !event.ctrlKey || isComposing(event)) return;
          event.preventDefault();
          if (ready) void commit();
        }}
      />
      <Button variant="primary" icon={Check} disabled={!ready} busy={busy === "提交"} onClick={commit}>
        {changes.length === 0 ? "没有待提交的更改" : anyStaged ? "提交" : "暂存全部并提交"}
      </Button>
    </div>
  );
}

function Remote({ status: { remote, ahead, behind, hasCommits } }: { status: GitStatus }) {
  const { repository } = useWorkspace();
  const busy = useStore(repository.store, (state) => state.busy);
  const [publishing, setPublishing] = useState(false);

  async function addRemote() {
    const url = await askText({
      title: "添加远程仓库",
      label: "仓库地址（origin）",
      placeholder: "https://… 或 git@…",
    });
    if (url) await repository.perform("添加远程仓库", (dir) => gitAddRemote(dir, url));
  }

  const transfer = async (name: string, command: typeof gitPull) =>
    (await repository.perform(name, command)) && toast.success(`${name}完成`);

  return (
    <div className="mt-auto grid shrink-0 grid-cols-2 gap-2 border-t p-3">
      {remote ? (
        <>
          {/* An address may carry a token before its host. */}
          <p className="col-span-2 truncate text-xs text-faint">{remote.replace(/\/\/[^/]*@/, "//")}</p>
          <Button icon={ArrowDown} busy={busy === "拉取"} onClick={() => transfer("拉取", gitPull)}>
            拉取{behind > 0 && ` ${behind}`}
          </Button>
          <Button
            icon={ArrowUp}
            busy={busy === "推送"}
            disabled={!hasCommits}
            onClick={() => transfer("推送", gitPush)}
          >
            推送{ahead > 0 && ` ${ahead}`}
          </Button>
        </>
      ) : (
        <>
          <Button size="sm" icon={Link} onClick={addRemote}>
            添加远程仓库
          </Button>
          <Button size="sm" icon={CloudUpload} onClick={() => setPublishing(true)}>
            发布到 GitHub
          </Button>
        </>
      )}
      {publishing && <PublishDialog onClose={() => setPublishing(false)} />}
    </div>
  );
}
