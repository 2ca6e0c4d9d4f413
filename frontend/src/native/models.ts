// Model settings and the account service. The stored key never reaches the page: views carry its masked form.

import { invoke } from "./bridge";

export interface LlmConfig {
  base_url: string;
  api_key: string;
  api_key_masked: string;
  has_api_key: boolean;
  fast_model: string;
  pro_model: string;
  embedding_model: string;
  temperature: number | null;
  pro_context_limit: number;
  fast_context_limit: number;
  model_context_limits: Record<string, number>;
  account_username: string;
  account_display_name: string;
  is_official_session: boolean;
}

export interface LlmSaveInput {
  base_url: string;
  /** A masked key keeps the stored one. */
  api_key: string;
  fast_model: string;
  pro_model: string;
  embedding_model: string;
  temperature: number;
  clear_api_key: boolean;
}

export interface LlmTestResult {
  ok: boolean;
  latency_ms: number;
  available_models: string[];
  quota_info: {
    hard_limit_usd: number | null;
    used_usd: number | null;
    remaining_usd: number | null;
    plan_label: string | null;
  } | null;
  message: string;
}

export interface AccountUser {
  id: number;
  username: string;
  display_name: string;
  email: string;
  quota: number;
  used_quota: number;
  balance_usd: number | null;
  used_usd: number | null;
}

export interface CatalogModel {
  id: string;
  label: string;
  brand: string;
  tag: string;
  /** "text" or "image". */
  kind: string;
  is_default: boolean;
}

export interface ModelCatalog {
  default_fast_model: string;
  default_pro_model: string;
  models: CatalogModel[];
}

export interface AccountProfile {
  user: AccountUser;
  catalog: ModelCatalog;
}

export const getLlmConfig = () => invoke<LlmConfig>("llm_get_config");
export const saveLlmConfig = (config: LlmSaveInput) => invoke<LlmConfig>("llm_save_config", { config });
export const testConnection = (config: LlmSaveInput | null = null) =>
  invoke<LlmTestResult>("llm_test_connection", { config });

export const login = (username: string, password: string) =>
  invoke<AccountProfile & { config: LlmConfig }>("zelmar_auth_login", { username, password });
export const logout = () => invoke<LlmConfig>("zelmar_auth_logout");
export const getProfile = () => invoke<AccountProfile>("zelmar_auth_profile");
export const getCatalog = () => invoke<ModelCatalog>("zelmar_get_catalog");
