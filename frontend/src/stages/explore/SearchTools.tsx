// The controls in the message box: how deep to search, and the options that narrow it.

import { SlidersHorizontal, Telescope, Zap } from "lucide-react";
import { useStore } from "zustand";
import { Button, Checkbox, Field, Input, Popover, SegmentedControl, Select, type TabOption } from "@/ui";
import { useExploration } from "./exploration";
import { countChangedOptions, DEFAULT_OPTIONS, DISCIPLINES, type SearchOptions } from "./options";

const MODES: TabOption<SearchOptions["mode"]>[] = [
  { value: "deep", label: "深度调研", icon: Telescope },
  { value: "quick", label: "快速问答", icon: Zap },
];
const PREPRINTS: TabOption<SearchOptions["preprints"]>[] = [
  { value: "any", label: "不限" },
  { value: "exclude", label: "排除预印本" },
  { value: "prefer", label: "优先预印本" },
];
const SWITCHES = [
  ["preferReviews", "优先综述"],
  ["onlyOpenAccess", "仅限有开放获取 PDF"],
  ["bilingual", "中英双语检索"],
] as const;
const YEARS = [
  ["yearFrom", "起始年"],
  ["yearTo", "截止年"],
] as const;
const DISCIPLINE_OPTIONS = Object.entries(DISCIPLINES).map(([value, { label, sources }]) => ({
  value: value as SearchOptions["discipline"],
  label,
  description: sources.join(" · "),
}));

export function SearchTools() {
  const store = useExploration().options;
  const options = useStore(store);
  const changed = countChangedOptions(options);
  const trigger = (
    <Button variant={changed ? "soft" : "ghost"} icon={SlidersHorizontal} className="text-xs!">
      检索选项{changed > 0 && ` · ${changed}`}
    </Button>
  );
  return (
    <>
      <SegmentedControl
        label="调研方式"
        options={MODES}
        value={options.mode}
        onChange={(mode) => store.setState({ mode })}
      />
      <Popover label="检索选项" trigger={trigger} className="flex w-76 flex-col gap-3 p-3">
        <Field label="学科偏向">
          <Select
            label="学科偏向"
            options={DISCIPLINE_OPTIONS}
            value={options.discipline}
            onChange={(discipline) => store.setState({ discipline })}
          />
        </Field>
        <div className="grid grid-cols-2 gap-2">
          {YEARS.map(([key, label]) => (
            <Field key={key} label={label}>
              <Input
                inputMode="numeric"
                maxLength={4}
                placeholder="不限"
                value={options[key]}
                onChange={({ target }) => store.setState({ [key]: target.value.replace(/\D/g, "") })}
              />
            </Field>
          ))}
        </div>
        <SegmentedControl
          label="预印本"
          options={PREPRINTS}
          value={options.preprints}
          onChange={(preprints) => store.setState({ preprints })}
        />
        {SWITCHES.map(([key, label]) => (
          <Checkbox key={key} label={label} checked={options[key]} onChange={(on) => store.setState({ [key]: on })} />
        ))}
        <Button
          size="sm"
          disabled={!changed}
          onClick={() => store.setState({ ...DEFAULT_OPTIONS, mode: options.mode })}
        >
          恢复默认
        </Button>
      </Popover>
    </>
  );
}
