// The signed-in account with its balance.

import { LogOut, RefreshCw, Wallet } from "lucide-react";
import { useState } from "react";
import { errorText } from "@/lib/errors";
import { getProfile, type AccountProfile, type AccountUser, type LlmConfig } from "@/native/models";
import { Badge, Button, toast } from "@/ui";
import { signOut } from "../state/models";
import { accountPage, formatDollars } from "./account";

interface AccountCardProps {
  config: LlmConfig;
  /** Null until the account service has answered. */
  user: AccountUser | null;
  connected: boolean;
  onRefreshed: (profile: AccountProfile) => void;
}

export function AccountCard({ config, user, connected, onRefreshed }: AccountCardProps) {
  const [running, setRunning] = useState<"refresh" | "signOut" | null>(null);
  const username = user?.username || config.account_username;
  const name = user?.display_name || config.account_display_name || username || "Velmora 用户";

  async function run(action: "refresh" | "signOut", work: () => Promise<void>, doneText: string) {
    setRunning(action);
    await work().then(
      () => toast.success(doneText),
      (error) => toast.error(errorText(error)),
    );
    setRunning(null);
  }

  return (
    <section aria-label="账号" className="rounded-lg border bg-canvas">
      <div className="flex items-center gap-3 px-4 py-3">
        <span
          aria-hidden
          className="grid size-10 shrink-0 place-items-center rounded-full bg-accent-soft text-lg text-accent"
        >
          {[...name][0]?.toUpperCase()}
        </span>
        <div className="min-w-0 flex-1">
          <div className="flex items-center gap-2">
            <span className="truncate text-base font-medium">{name}</span>
            {connected && <Badge tone="success">已连接官方云端</Badge>}
          </div>
          {username && <div className="truncate text-xs text-faint">@{username}</div>}
        </div>
        <Amount label="账户可用余额" dollars={user?.balance_usd} />
        <Amount label="累计已用" dollars={user?.used_usd} />
      </div>
      <div className="flex items-center gap-1 border-t px-2 py-1.5">
        <a
          href={accountPage("topup")}
          className="flex h-7 items-center gap-1.5 rounded-md px-2.5 font-medium text-accent hover:bg-hover"
        >
          <Wallet className="size-3.5" />
          充值额度
        </a>
        <Button
          variant="ghost"
          icon={RefreshCw}
          busy={running === "refresh"}
          onClick={() => run("refresh", () => getProfile().then(onRefreshed), "余额与模型目录已同步")}
        >
          刷新余额
        </Button>
        <Button
          variant="ghost"
          icon={LogOut}
          busy={running === "signOut"}
          className="ml-auto"
          onClick={() => run("signOut", signOut, "已退出 Velmora 账号")}
        >
          退出
        </Button>
      </div>
    </section>
  );
}

function Amount({ label, dollars }: { label: string; dollars: number | null | undefined }) {
  return (
    <div className="shrink-0 pl-4 text-right">
      <div className="text-xs text-faint">{label}</div>
      <div className="text-lg font-medium tabular-nums">{formatDollars(dollars)}</div>
    </div>
  );
}
