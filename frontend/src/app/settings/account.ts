// How the settings dialog presents what the account service tells it.

import { unique } from "@/lib/values";
import { gatewayUrl } from "@/native/bridge";
import type { CatalogModel, LlmConfig, ModelCatalog } from "@/native/models";
import { DEFAULT_MODEL, type ModelChoice } from "../state/models";

const DEFAULT_TEMPERATURE = 0.3;

/** Stands in while the account service cannot be reached. */
export const BUILT_IN_CATALOG: ModelCatalog = {
  default_fast_model: DEFAULT_MODEL,
  default_pro_model: DEFAULT_MODEL,
  models: [
    {
      id: DEFAULT_MODEL,
      label: DEFAULT_MODEL,
      brand: "DeepSeek",
      tag: "默认推荐 · 极速高性价比",
      kind: "text",
      is_default: true,
    },
  ],
};

/** The account service's pages lie at the gateway's origin. */
export function accountPage(page: "register" | "topup"): string | undefined {
  const gateway = gatewayUrl();
  return URL.canParse(gateway) ? new URL(`/${page}`, gateway).href : undefined;
}

export function formatDollars(amount: number | null | undefined): string {
  if (amount == null) return "$0.00";
  return `$${amount.toFixed(amount !== 0 && Math.abs(amount) < 0.01 ? 4 : 2)}`;
}

/** Image models cannot chat, so they are offered only when there is nothing else. */
export function offeredModels({ models }: ModelCatalog): CatalogModel[] {
  const chatModels = models.filter((model) => model.kind !== "image");
  return chatModels.length > 0 ? chatModels : models;
}

export function brandsOf(models: CatalogModel[]): string[] {
  return unique(models.map((model) => model.brand).filter(Boolean));
}

/** Until the user has chosen, a catalogue without the built-in default model proposes its own. */
export function choiceIn(config: LlmConfig | null, catalog: ModelCatalog): ModelChoice {
  const lacksDefault = !catalog.models.some(({ id }) => id === DEFAULT_MODEL);
  const chosen = (saved = DEFAULT_MODEL, proposed: string) =>
    (saved === DEFAULT_MODEL && lacksDefault && proposed) || saved;
  return {
    pro: chosen(config?.pro_model, catalog.default_pro_model),
    fast: chosen(config?.fast_model, catalog.default_fast_model),
    temperature: config?.temperature ?? DEFAULT_TEMPERATURE,
  };
}
