// Choosing the two models: click a slot, then a model of the catalogue.

import { Brain, Check, RotateCcw, Zap } from "lucide-react";
import { useState } from "react";
import type { ModelTier } from "@/native/chat";
import type { CatalogModel, ModelCatalog } from "@/native/models";
import { Button, Disclosure, EmptyState, Slider } from "@/ui";
import { ChoiceCard } from "../frame/ChoiceCard";
import type { ModelChoice } from "../state/models";
import { brandsOf, offeredModels } from "./account";

const SLOTS = [
  { tier: "pro", icon: Brain, title: "深度主力模型", uses: "调研 · 论文 · 审稿 · PPT" },
  { tier: "fast", icon: Zap, title: "日常快速模型", uses: "快问 · 润色 · 检索摘要" },
] as const;

const TEMPERATURE_LABEL = "生成温度（学术写作推荐 0.2 – 0.4）";

interface ModelPickerProps {
  catalog: ModelCatalog;
  choice: ModelChoice;
  onChange: (change: Partial<ModelChoice>) => void;
}

export function ModelPicker({ catalog, choice, onChange }: ModelPickerProps) {
  const [slot, setSlot] = useState<ModelTier>("pro");
  const models = offeredModels(catalog);
  const labelOf = (id: string) => models.find((model) => model.id === id)?.label || id;
  return (
    <section aria-label="模型" className="flex min-h-52 flex-col gap-2">
      <div role="radiogroup" aria-label="要设置的模型" className="grid grid-cols-2 gap-2">
        {SLOTS.map(({ tier, icon: Icon, title, uses }) => (
          <ChoiceCard key={tier} group="slot" checked={slot === tier} onChoose={() => setSlot(tier)} className="py-3">
            <span className="flex items-center gap-1.5 text-xs">
              <Icon className="size-3.5 text-accent" />
              <span className="flex-1 font-medium text-muted">{title}</span>
              <span className="text-faint">{uses}</span>
            </span>
            <span className="mt-1 block truncate text-base font-medium">{labelOf(choice[tier])}</span>
          </ChoiceCard>
        ))}
      </div>
      <Catalog
        models={models}
        chosenId={choice[slot]}
        onChoose={(id) => onChange({ [slot]: id })}
        onReset={() => onChange({ pro: catalog.default_pro_model, fast: catalog.default_fast_model })}
      />
      <Disclosure title="展开生成参数（Temperature）">
        <div className="mt-1 flex items-center gap-4 pl-4.5">
          <span className="text-xs text-muted">{TEMPERATURE_LABEL}</span>
          <Slider
            label={TEMPERATURE_LABEL}
            min={0}
            max={1}
            step={0.1}
            value={choice.temperature}
            onChange={(temperature) => onChange({ temperature })}
            className="flex-1"
          />
          <span className="w-6 text-right font-medium tabular-nums">{choice.temperature.toFixed(1)}</span>
        </div>
      </Disclosure>
    </section>
  );
}

interface CatalogProps {
  models: CatalogModel[];
  chosenId: string;
  onChoose: (id: string) => void;
  onReset: () => void;
}

function Catalog({ models, chosenId, onChoose, onReset }: CatalogProps) {
  const [wantedBrand, setWantedBrand] = useState<string | null>(null);
  const brands = brandsOf(models);
  // A refreshed catalogue may no longer have the brand.
  const brand = brands.find((name) => name === wantedBrand) ?? null;
  return (
    <div className="flex min-h-0 flex-col rounded-lg border">
      <div className="flex flex-wrap items-center gap-1 border-b p-1.5">
        {[null, ...brands].map((name) => (
          <Button
            key={name ?? ""}
            size="sm"
            variant="ghost"
            active={name === brand}
            onClick={() => setWantedBrand(name)}
          >
            {name ?? `全部 (${models.length})`}
          </Button>
        ))}
        <Button size="sm" variant="ghost" icon={RotateCcw} className="ml-auto" onClick={onReset}>
          恢复默认推荐
        </Button>
      </div>
      {models.length === 0 && <EmptyState title="模型目录暂时为空" />}
      <div role="radiogroup" aria-label="模型目录" className="grid max-h-72 grid-cols-2 gap-1.5 overflow-y-auto p-2">
        {models
          .filter((model) => brand === null || model.brand === brand)
          .map(({ id, label, brand, tag }) => (
            <ChoiceCard key={id} group="model" checked={id === chosenId} onChoose={() => onChoose(id)} className="pr-8">
              <span className="block truncate font-medium">{label || id}</span>
              <span className="block truncate text-xs text-faint">{[brand, tag].filter(Boolean).join(" · ")}</span>
              {id === chosenId && <Check className="absolute top-1/2 right-3 -translate-y-1/2 text-accent" />}
            </ChoiceCard>
          ))}
      </div>
    </div>
  );
}
