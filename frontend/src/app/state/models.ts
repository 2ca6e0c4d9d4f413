// The model settings that every stage reads, and the changes that the settings dialog makes to them.

import { create } from "zustand";
import { reloadAgentConfig } from "@/native/agent";
import { gatewayUrl } from "@/native/bridge";
import type { ModelTier } from "@/native/chat";
import { getLlmConfig, login, logout, saveLlmConfig, type LlmConfig } from "@/native/models";

export const DEFAULT_MODEL = "deepseek-v4.1-flash-1214";
const DEFAULT_EMBEDDING_MODEL = "text-embedding-3-small";
const LOCAL_HOSTS = ["localhost", "127.0.0.1", "[::1]"];

export interface ModelChoice {
  pro: string;
  fast: string;
  temperature: number;
}

interface Models {
  /** Null until loaded, and when loading failed. */
  config: LlmConfig | null;
  loaded: boolean;
  /** Counts the agent's restarts with new settings, so that its views know when to ask for its status again. */
  agentReloads: number;
}

export const useModels = create<Models>(() => ({ config: null, loaded: false, agentReloads: 0 }));

export function isSignedIn(config: LlmConfig | null): boolean {
  return config !== null && (config.has_api_key || config.is_official_session || config.api_key.trim() !== "");
}

/** A gateway on this machine needs no account. */
export function usesLocalGateway(config: LlmConfig | null): boolean {
  return LOCAL_HOSTS.some((host) => config?.base_url.includes(host));
}

export function modelsConfigured(config: LlmConfig | null): boolean {
  return isSignedIn(config) || usesLocalGateway(config);
}

export const useModelsConfigured = () => useModels((models) => modelsConfigured(models.config));

/** The context window of a tier's model in tokens; null while unknown. */
export const useContextLimit = (tier: ModelTier) =>
  useModels(({ config }) => config?.[`${tier}_context_limit`] ?? null);

/** With `shownAfter`, the settings are asked for at once but shown only once it has passed. */
export async function loadModelConfig(shownAfter?: Promise<void>): Promise<LlmConfig | null> {
  const config = await getLlmConfig().catch(() => useModels.getState().config);
  await shownAfter;
  useModels.setState({ config, loaded: true });
  return config;
}

/** The agent reads models and key only when it starts. Its views report a start that fails, so this does not. */
function adopt(config: LlmConfig, allowExpertBash: boolean | null) {
  useModels.setState({ config, loaded: true });
  void reloadAgentConfig(allowExpertBash)
    .catch(() => {})
    .then(() => useModels.setState(({ agentReloads }) => ({ agentReloads: agentReloads + 1 })));
}

export async function saveModelChoice({ pro, fast, temperature }: ModelChoice) {
  const { config } = useModels.getState();
  const saved = await saveLlmConfig({
    base_url: gatewayUrl(),
    api_key: config?.api_key_masked || "****",
    fast_model: fast || DEFAULT_MODEL,
    pro_model: pro || DEFAULT_MODEL,
    embedding_model: config?.embedding_model || DEFAULT_EMBEDDING_MODEL,
    temperature,
    clear_api_key: false,
  });
  adopt(saved, false);
}

export async function signIn(username: string, password: string) {
  const session = await login(username, password);
  adopt(session.config, null);
  return session;
}

export async function signOut() {
  adopt(await logout(), null);
}
