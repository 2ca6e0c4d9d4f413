import { clsx } from "clsx";
import type { LucideIcon } from "lucide-react";
import { RadioGroup, Tabs as Primitive } from "radix-ui";
import type { ReactNode } from "react";

export interface TabOption<Value extends string = string> {
  value: Value;
  label: string;
  icon?: LucideIcon;
  /** A count or a mark after the label. */
  badge?: ReactNode;
  disabled?: boolean;
}

interface TabsProps<Value extends string> {
  value: Value;
  onChange: (value: Value) => void;
  options: readonly TabOption<Value>[];
  /** The accessible name. */
  label: string;
  className?: string;
}

function OptionContent({ option, iconOnly }: { option: TabOption; iconOnly?: boolean }) {
  return (
    <>
      {option.icon && <option.icon className="size-3.5" />}
      <span className={clsx(iconOnly && "sr-only")}>{option.label}</span>
      {option.badge != null && <span className="text-2xs font-normal text-faint tabular-nums">{option.badge}</span>}
    </>
  );
}

/** An underlined strip of tabs, as high as a toolbar and usually in one. The caller shows the chosen panel. */
export function Tabs<Value extends string>({ value, onChange, options, label, className }: TabsProps<Value>) {
  return (
    <Primitive.Root value={value} onValueChange={(next) => onChange(next as Value)} asChild>
      <Primitive.List aria-label={label} className={clsx("flex h-10 min-w-0 shrink-0 items-stretch", className)}>
        {options.map((option) => (
          <Primitive.Trigger
            key={option.value}
            value={option.value}
            disabled={option.disabled}
            aria-controls={undefined}
            className={clsx(
              "relative flex items-center gap-1.5 px-2.5 whitespace-nowrap text-muted -outline-offset-4 enabled:hover:text-ink disabled:opacity-45",
              "after:absolute after:inset-x-2 after:bottom-0 after:h-0.5 aria-selected:font-medium aria-selected:text-ink aria-selected:after:bg-accent",
            )}
          >
            <OptionContent option={option} />
          </Primitive.Trigger>
        ))}
      </Primitive.List>
    </Primitive.Root>
  );
}

/** A choice among a few modes. */
export function SegmentedControl<Value extends string>(props: TabsProps<Value> & { iconOnly?: boolean }) {
  const { value, onChange, options, label, iconOnly, className } = props;
  return (
    <RadioGroup.Root
      value={value}
      onValueChange={(next) => onChange(next as Value)}
      aria-label={label}
      className={clsx("inline-flex h-7 shrink-0 rounded-md bg-hover p-0.5", className)}
    >
      {options.map((option) => (
        <RadioGroup.Item
          key={option.value}
          value={option.value}
          disabled={option.disabled}
          title={iconOnly ? option.label : undefined}
          className={clsx(
            "relative flex flex-auto items-center justify-center gap-1 rounded-[5px] px-2 text-xs whitespace-nowrap text-muted",
            "enabled:hover:text-ink disabled:opacity-45 aria-checked:bg-surface aria-checked:text-ink aria-checked:shadow-card dark:aria-checked:bg-pressed",
          )}
        >
          <OptionContent option={option} iconOnly={iconOnly} />
        </RadioGroup.Item>
      ))}
    </RadioGroup.Root>
  );
}
