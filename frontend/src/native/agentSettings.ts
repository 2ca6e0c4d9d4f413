// The agent's outside MCP services and its reviewer and vision models. Secrets go in and come back only masked.

import { invoke } from "./bridge";

interface CustomMcp {
  id: string;
  name: string;
  kind: "local" | "remote";
  enabled: boolean;
  url: string | null;
  header_name: string | null;
  command: string[] | null;
}

type Service = "asta" | "s2" | "reviewer" | "vision";
type AuxiliaryModels = Record<`${"reviewer" | "vision"}_${"model" | "base_url"}`, string | null>;

export interface McpSettings
  extends AuxiliaryModels, Record<`${Service}_has_key`, boolean>, Record<`${Service}_key_masked`, string> {
  asta_enabled: boolean;
  asta_url: string;
  custom_mcps: (CustomMcp & { has_secret: boolean; secret_masked: string })[];
}

export interface McpSettingsInput extends Partial<
  AuxiliaryModels & Record<`${Service}_api_key`, string> & Record<`clear_${Service}_key`, boolean>
> {
  asta_enabled: boolean;
  /** The complete new list. */
  custom_mcps: (CustomMcp & { secret?: string; clear_secret?: boolean })[];
}

export const getMcpSettings = () => invoke<McpSettings>("opencode_get_mcp_settings");
export const saveMcpSettings = (input: McpSettingsInput) =>
  invoke<McpSettings>("opencode_save_mcp_settings", { input });
