// Controls that take one value: the checkbox, the switch and the slider.

import { clsx } from "clsx";
import { Check, Minus } from "lucide-react";
import { Checkbox as CheckboxPrimitive, Slider as SliderPrimitive, Switch as SwitchPrimitive } from "radix-ui";
import type { ReactNode } from "react";

interface ToggleProps<State> {
  checked: State;
  onChange: (checked: boolean) => void;
  /** Shown beside the control. Without it, give `aria-label`. */
  label?: ReactNode;
  "aria-label"?: string;
  disabled?: boolean;
  tabIndex?: number;
  className?: string;
}

export function Checkbox({ onChange, label, className, ...rest }: ToggleProps<boolean | "indeterminate">) {
  const Mark = rest.checked === "indeterminate" ? Minus : Check;
  return (
    <label className={clsx("inline-flex items-center gap-2 select-none has-disabled:opacity-50", className)}>
      <CheckboxPrimitive.Root
        onCheckedChange={(checked) => onChange(checked === true)}
        className={clsx(
          "grid size-3.5 shrink-0 place-items-center rounded-[3px] text-white outline-offset-1",
          rest.checked ? "bg-accent-solid" : "border border-faint/60 bg-surface",
        )}
        {...rest}
      >
        {rest.checked && <Mark className="size-3 stroke-3" />}
      </CheckboxPrimitive.Root>
      {label}
    </label>
  );
}

export function Switch({ onChange, label, className, ...rest }: ToggleProps<boolean>) {
  return (
    <label className={clsx("inline-flex items-center gap-2 select-none has-disabled:opacity-50", className)}>
      <SwitchPrimitive.Root
        onCheckedChange={onChange}
        className="h-4 w-7 shrink-0 rounded-full bg-line-strong p-0.5 outline-offset-1 transition-colors aria-checked:bg-accent-solid"
        {...rest}
      >
        <SwitchPrimitive.Thumb className="block size-3 rounded-full bg-white shadow-card transition-transform data-[state=checked]:translate-x-3" />
      </SwitchPrimitive.Root>
      {label}
    </label>
  );
}

interface SliderProps {
  value: number;
  onChange: (value: number) => void;
  min: number;
  max: number;
  step?: number;
  /** The accessible name. */
  label: string;
  className?: string;
}

export function Slider({ value, onChange, label, className, ...range }: SliderProps) {
  return (
    <SliderPrimitive.Root
      value={[value]}
      onValueChange={([next = value]) => onChange(next)}
      className={clsx("relative flex h-5 touch-none items-center select-none", className)}
      {...range}
    >
      <SliderPrimitive.Track className="relative h-1 grow rounded-full bg-pressed">
        <SliderPrimitive.Range className="absolute h-full rounded-full bg-accent-solid" />
      </SliderPrimitive.Track>
      <SliderPrimitive.Thumb
        aria-label={label}
        className="block size-3.5 rounded-full border-2 border-accent-solid bg-white outline-offset-1"
      />
    </SliderPrimitive.Root>
  );
}
