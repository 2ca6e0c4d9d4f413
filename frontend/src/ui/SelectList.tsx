// The working drop-down list behind Select: its trigger, keys and options.

import { Check, ChevronDown } from "lucide-react";
import { Select as Primitive } from "radix-ui";
import { triggerClass, type SelectOption, type SelectProps } from "./Select";

/** `defaultOpen` opens it as it mounts, for a press that came before its code. */
export default function SelectList<Value extends string>(props: SelectProps<Value> & { defaultOpen: boolean }) {
  const { value, onChange, options, label, placeholder, variant, disabled, className, defaultOpen } = props;
  return (
    <Primitive.Root
      value={value ?? ""}
      onValueChange={(next) => onChange(next as Value)}
      disabled={disabled}
      defaultOpen={defaultOpen}
    >
      <Primitive.Trigger aria-label={label} className={triggerClass(variant, className)}>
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
