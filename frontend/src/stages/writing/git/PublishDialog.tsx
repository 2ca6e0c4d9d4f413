// Publishing the project as a new GitHub repository, with the sign-in that it needs.

import { LogIn } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { errorText } from "@/lib/errors";
import { baseName } from "@/lib/paths";
import { ghCreateRepo, type GhStatus } from "@/native/git";
import { Banner, Button, Checkbox, Dialog, Field, Input, LoadingState, toast } from "@/ui";
import { useWorkspace } from "../session/workspace";
import { checkGitHub, signInToGitHub } from "./signIn";

export function PublishDialog({ onClose }: { onClose: () => void }) {
  const { folder, repository } = useWorkspace();
  const [account, setAccount] = useState<GhStatus | null>(null);
  const [name, setName] = useState(baseName(folder.path).replace(/[^\w.-]+/g, "-"));
  const [description, setDescription] = useState("");
  const [isPrivate, setPrivate] = useState(true);
  const [busy, setBusy] = useState(false);
  useEffect(() => void checkGitHub().then(setAccount), []);

  async function publish() {
    setBusy(true);
    const published = await repository.perform("发布", async (dir) => {
      const { url } = await ghCreateRepo(dir, name.trim(), isPrivate, description.trim());
      toast.success(`已发布到 ${url}`);
    });
    if (published) onClose();
    else setBusy(false);
  }

  return (
    <Dialog
      size="sm"
      title="发布到 GitHub"
      description={account?.authenticated ? `将以 ${account.username} 的身份新建仓库，并推送已有的提交。` : undefined}
      onClose={onClose}
      onSubmit={publish}
      footer={
        <>
          <Button onClick={onClose}>取消</Button>
          <Button type="submit" variant="primary" busy={busy} disabled={!account?.authenticated || !name.trim()}>
            创建并推送
          </Button>
        </>
      }
    >
      {!account ? (
        <LoadingState label="正在检查 GitHub 登录状态…" />
      ) : !account.installed ? (
        <Banner tone="warning">未找到 GitHub 命令行工具 gh。安装后即可发布；也可以直接添加远程仓库地址。</Banner>
      ) : !account.authenticated ? (
        <SignIn onSignedIn={setAccount} />
      ) : (
        <div className="flex flex-col gap-3">
          <Field label="仓库名称">
            <Input value={name} onChange={({ target }) => setName(target.value)} />
          </Field>
          <Field label="简介（可选）">
            <Input value={description} onChange={({ target }) => setDescription(target.value)} />
          </Field>
          <Checkbox checked={isPrivate} onChange={setPrivate} label="私有仓库" />
        </div>
      )}
    </Dialog>
  );
}

function SignIn({ onSignedIn }: { onSignedIn: (account: GhStatus) => void }) {
  const attempt = useRef<AbortController>(null);
  const [waiting, setWaiting] = useState(false);
  const [error, setError] = useState<string | null>(null);
  useEffect(() => () => attempt.current?.abort(), []);

  async function signIn() {
    attempt.current = new AbortController();
    setWaiting(true);
    setError(null);
    await signInToGitHub(attempt.current.signal).then(onSignedIn, (failure) => setError(errorText(failure)));
    setWaiting(false);
  }

  return (
    <div className="flex flex-col items-start gap-3">
      <p className="text-muted">登录在终端窗口中进行，完成后这里会自动继续。</p>
      <Button icon={LogIn} busy={waiting} onClick={signIn}>
        {waiting ? "等待终端中的登录…" : "登录 GitHub"}
      </Button>
      {error && <Banner tone="danger">{error}</Banner>}
    </div>
  );
}
