// The stock photo tab: the Unsplash and Pexels keys, which the keyring keeps and the page only sees masked.

import { Checkbox, Field, PasswordInput } from "@/ui";
import { gatewayUrl } from "@/native/bridge";
import type { MediaSettings, MediaSettingsInput } from "@/native/media";

export type StockService = "unsplash" | "pexels";

export interface StockKeyEdit {
  key: string;
  clear: boolean;
}

export type StockKeyEdits = Record<StockService, StockKeyEdit>;

export const NO_STOCK_KEY_EDITS: StockKeyEdits = {
  unsplash: { key: "", clear: false },
  pexels: { key: "", clear: false },
};

const LABELS: Record<StockService, string> = { unsplash: "Unsplash Access Key", pexels: "Pexels API Key" };

/** Images go through the model gateway and its key, so the form gives no image key of its own and clears any. */
export function stockKeysInput(settings: MediaSettings | null, edits: StockKeyEdits): MediaSettingsInput {
  return {
    inherit_llm: true,
    image_base_url: gatewayUrl(),
    image_model: settings?.image_model ?? "",
    image_protocol: "auto",
    image_api_key: "",
    clear_image_key: true,
    unsplash_api_key: edits.unsplash.clear ? "" : edits.unsplash.key,
    clear_unsplash_key: edits.unsplash.clear,
    pexels_api_key: edits.pexels.clear ? "" : edits.pexels.key,
    clear_pexels_key: edits.pexels.clear,
  };
}

interface StockPhotoKeysProps {
  settings: MediaSettings | null;
  edits: StockKeyEdits;
  onChange: (edits: StockKeyEdits) => void;
}

export function StockPhotoKeys({ settings, edits, onChange }: StockPhotoKeysProps) {
  const change = (service: StockService, edit: Partial<StockKeyEdit>) =>
    onChange({ ...edits, [service]: { ...edits[service], ...edit } });
  return (
    <div className="flex flex-col gap-4 rounded-lg border bg-canvas p-4">
      {(["unsplash", "pexels"] as const).map((service) => {
        const stored = settings?.[`${service}_has_key`] ?? false;
        return (
          <div key={service} className="flex flex-col gap-2">
            <Field label={LABELS[service]}>
              <PasswordInput
                name={`${service}-key`}
                value={edits[service].key}
                disabled={edits[service].clear}
                placeholder={stored ? "已加密保存，留空保留" : "可选填入"}
                onChange={({ target }) => change(service, { key: target.value })}
              />
            </Field>
            {stored && (
              <Checkbox
                checked={edits[service].clear}
                onChange={(clear) => change(service, { clear })}
                label={<span className="text-xs text-muted">清除已存密钥</span>}
                aria-label={`${LABELS[service]}：清除已存密钥`}
              />
            )}
          </div>
        );
      })}
    </div>
  );
}
