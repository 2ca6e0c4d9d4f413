// The rows of the settings dialog: a label at the left, its control at the right.

import { useState, type ReactNode } from "react";
import { Input, Select, Switch } from "@/ui";

interface RowProps<Value> {
  label: string;
  hint?: string;
  value: Value;
  onChange: (value: Value) => void;
}

export function Row({ label, hint, children }: { label: string; hint?: string; children: ReactNode }) {
  return (
    <div className="flex min-h-11 items-center gap-4 border-b py-1.5 last:border-0">
      <div className="min-w-0 flex-1">
        <p>{label}</p>
        {hint && <p className="text-xs text-faint">{hint}</p>}
      </div>
      <div className="flex w-52 shrink-0 justify-end">{children}</div>
    </div>
  );
}

export function SwitchRow({ value, onChange, ...row }: RowProps<boolean>) {
  return (
    <Row {...row}>
      <Switch aria-label={row.label} checked={value} onChange={onChange} />
    </Row>
  );
}

/** `choices` maps each value to its name. */
export function ChoiceRow<Value extends string>(props: RowProps<Value> & { choices: Record<Value, string> }) {
  const { value, onChange, choices, ...row } = props;
  const options = Object.entries<string>(choices).map(([key, label]) => ({ value: key as Value, label }));
  return (
    <Row {...row}>
      <Select label={row.label} value={value} onChange={onChange} options={options} />
    </Row>
  );
}

export function TextRow({ value, onChange, placeholder, ...row }: RowProps<string> & { placeholder: string }) {
  return (
    <Row {...row}>
      <Input aria-label={row.label} {...{ value, placeholder }} onChange={({ target }) => onChange(target.value)} />
    </Row>
  );
}

/** The field keeps what is being typed, since the setting itself is held to its range at every key. */
export function NumberRow({ value, onChange, step, ...row }: RowProps<number> & { step?: number }) {
  const [typed, setTyped] = useState<string | null>(null);
  return (
    <Row {...row}>
      <Input
        type="number"
        aria-label={row.label}
        step={step}
        className="w-24!"
        value={typed ?? value}
        onBlur={() => setTyped(null)}
        onChange={({ target }) => {
          setTyped(target.value);
          if (Number.isFinite(target.valueAsNumber)) onChange(target.valueAsNumber);
        }}
      />
    </Row>
  );
}
