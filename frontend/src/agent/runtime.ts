// The one agent process that all conversations share: starting it, and the setting that lets it run commands unasked.

import { create } from "zustand";
import { ensureAgentStarted, reloadAgentConfig, type AgentRuntimeStatus } from "@/native/agent";
import { reportError, toast } from "@/ui";

interface Runtime {
  status: AgentRuntimeStatus | null;
  restarting: boolean;
}

export const useAgentRuntime = create<Runtime>(() => ({ status: null, restarting: false }));

const PERMISSION_NOTICES = {
  full: "已开启工作区完全权限（自动执行脚本与工具，不再反复弹窗批准；nerith-guard 护栏始终生效）",
  ask: "已切换为安全询问模式（执行 Shell 命令前需手动批准）",
};

function adopt(status: AgentRuntimeStatus) {
  useAgentRuntime.setState({ status });
  if (!status.running || !status.healthy) throw new Error(status.error ?? "OpenCode 尚未就绪");
}

export async function startAgent() {
  adopt(await ensureAgentStarted());
}

/** Ends every running turn. Null keeps the permission setting. */
export async function restartAgent(fullPermissions: boolean | null) {
  useAgentRuntime.setState({ restarting: true });
  try {
    adopt(await reloadAgentConfig(fullPermissions));
    toast.success(fullPermissions === null ? "智能体已重新加载" : PERMISSION_NOTICES[fullPermissions ? "full" : "ask"]);
  } catch (error) {
    reportError("重启智能体失败", error);
  } finally {
    useAgentRuntime.setState({ restarting: false });
  }
}
