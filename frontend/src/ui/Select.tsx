import { clsx } from "clsx";
import { Check, ChevronDown } from "lucide-react";
import { Select as Primitive } from "radix-ui";
import type { ReactNode } from "react";

export interface SelectOption<Value extends string = string> {
  /** Never the empty text, which stands for "nothing chosen". */
  value: Value;
  label: ReactNode;
  description?: ReactNode;
  disabled?: boolean;
}

interface SelectProps<Value extends string> {
  value: Value | null | undefined;
  onChange: (value: Value) => void;
  options: readonly SelectOption<Value>[];
  /** The accessible name. */
  label: string;
  placeholder?: string;
  /** "field" fills a form's row; "ghost" has no box and suits a toolbar. */
  variant?: "field" | "ghost";
  disabled?: boolean;
  className?: string;
}

const TRIGGERS = {
  field: "control h-8 px-2.5",
  ghost: "h-7 min-w-0 rounded-md px-2 enabled:hover:bg-hover disabled:opacity-50 aria-expanded:bg-hover",
};

export function Select<Value extends string>(props: SelectProps<Value>) {
  const { value, onChange, options, label, placeholder, variant = "field", disabled, className } = props;
  return (
    <Primitive.Root value={value ?? ""} onValueChange={(next) => onChange(next as Value)} disabled={disabled}>
      <Primitive.Trigger
        aria-label={label}
        className={clsx(
          "inline-flex items-center justify-between gap-1.5 data-placeholder:text-faint",
          TRIGGERS[variant],
          className,
        )}
      >
        <span className="truncate">
          <Primitive.Value placeholder={placeholder} />
        </span>
        <ChevronDown className="size-3.5 text-faint" />
      </Primitive.Trigger>
      <Primitive.Portal>
        <Primitive.Content
          position="popper"
          sideOffset={4}
          collisionPadding={8}
          className="floating max-h-[min(24rem,var(--radix-select-content-available-height))] max-w-md min-w-(--radix-select-trigger-width)"
        >
          <Primitive.Viewport className="p-1">
            {options.map((option) => (
              <Option key={option.value} {...option} />
            ))}
          </Primitive.Viewport>
        </Primitive.Content>
      </Primitive.Portal>
    </Primitive.Root>
  );
}

function Option({ value, label, description, disabled }: SelectOption) {
  return (
    <Primitive.Item value={value} disabled={disabled} className="menu-row py-1">
      <div className="min-w-0 flex-1 truncate">
        <Primitive.ItemText>{label}</Primitive.ItemText>
        {description && <div className="truncate text-xs text-faint">{description}</div>}
      </div>
      <span className="w-3.5">
        <Primitive.ItemIndicator>
          <Check className="size-3.5 text-accent" />
        </Primitive.ItemIndicator>
      </span>
    </Primitive.Item>
  );
}
