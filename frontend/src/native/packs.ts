// The whitelisted Python domain packs that the agent draws discipline-specific figures with.

import { invoke, nativeEvent } from "./bridge";

export interface DomainPack {
  id: string;
  name: string;
  discipline: string;
  description: string;
  licenses: string;
  packages: string[];
  capabilities: string[];
  installed: boolean;
  installed_at_ms: number | null;
  installer_used: string | null;
  mirror_used: string | null;
}

export interface DomainPackInstall {
  status: "ready";
  pack_id: string;
  name: string;
  /** The environment was already there and nothing was installed. */
  from_cache: boolean;
  installer_used: string;
  mirror_used: string;
  installed_at_ms: number;
}

export interface DomainPackProgress {
  pack_id: string;
  stage: "creating_venv" | "installing" | "ready" | "error";
  /** 0 to 100. */
  progress: number;
  message: string;
}

export function listDomainPacks(): Promise<DomainPack[]> {
  return invoke("nerith_domain_packs_list");
}

/** With `force` the environment is built again even when it is sound. */
export function installDomainPack(packId: string, force = false): Promise<DomainPackInstall> {
  return invoke("nerith_domain_pack_install", { packId, force });
}

export const onDomainPackProgress = nativeEvent<DomainPackProgress>("nerith-domain-pack-progress");
