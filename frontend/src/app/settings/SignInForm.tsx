// Signing in to the account service, whose session stands in for an API key.

import { useState, type SyntheticEvent } from "react";
import { errorText } from "@/lib/errors";
import type { AccountProfile } from "@/native/models";
import { Banner, Button, Field, Input, PasswordInput, toast } from "@/ui";
import { signIn } from "../state/models";
import { accountPage } from "./account";

export function SignInForm({ onSignedIn }: { onSignedIn: (profile: AccountProfile) => void }) {
  const [username, setUsername] = useState("");
  const [password, setPassword] = useState("");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  async function submit(event: SyntheticEvent) {
    event.preventDefault();
    if (!username.trim() || !password) return setError("请输入 Velmora 账号和密码");
    setError(null);
    setBusy(true);
    try {
      const session = await signIn(username.trim(), password);
      toast.success(`欢迎回来，${session.user.display_name || session.user.username}`);
      onSignedIn(session);
    } catch (failure) {
      setError(errorText(failure));
      setBusy(false);
    }
  }

  return (
    <form onSubmit={submit} className="relative flex flex-col gap-3 rounded-lg border bg-canvas p-4">
      <h3 className="font-medium">登录 Velmora 官方账号</h3>
      <div className="flex items-end gap-2">
        <Field label="账号 / 邮箱" className="flex-1">
          <Input name="username" value={username} onChange={({ target }) => setUsername(target.value)} />
        </Field>
        <Field label="登录密码" className="flex-1">
          <PasswordInput name="password" value={password} onChange={({ target }) => setPassword(target.value)} />
        </Field>
        <Button type="submit" variant="primary" busy={busy} className="min-h-8">
          {busy ? "正在登录并激活学术通道..." : "登录 Velmora 账号"}
        </Button>
      </div>
      {error && <Banner tone="danger">{error}</Banner>}
      <a href={accountPage("register")} className="absolute top-4 right-4 text-xs text-accent hover:underline">
        还没有账号？前往注册
      </a>
    </form>
  );
}
